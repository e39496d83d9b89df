/*
 * Tallies what a life achieves in each record kind, compares such values, and tags a recording's
 * "made by" text with the kind it holds. LifeTally::See takes one frame at a time and carries
 * state between calls, so frames have to come in order and without gaps. It raises `life` first,
 * then copies into `best` whatever Beats says is better, and last notes a death. The kind's number
 * serves as index into the value arrays and kRecordKinds alike.
 */
#include "recordings/record_kinds.h"

#include "recordings/run_recording.h"
#include "rules/rules.h"

namespace {

constexpr std::string_view kRecordSuffix = ", record ";

int IndexOf(RecordKind kind) { return static_cast<int>(kind); }

// A count only counts once something was done: no record is held with nothing.
void Raise(std::optional<std::int64_t>& value, std::int64_t to) {
    if (to > 0 && (!value || to > *value)) value = to;
}

int HeartsHeld(const HudCounts& hud) {
    int held = 0;
    for (const std::int32_t heart : hud.hearts)
        held += heart == 1 ? 1 : 0;
    return held;
}

}  // namespace

std::optional<RecordKind> RecordKindNamed(std::string_view name) {
    for (const RecordKindNames& names : kRecordKinds) {
        if (name == names.name) return names.kind;
    }
    return std::nullopt;
}

// ---- The kinds and their values

bool Beats(RecordKind kind, std::optional<std::int64_t> value, std::optional<std::int64_t> than) {
    if (!value) return false;
    if (!than) return true;
    return NamesOf(kind).fewerIsBetter ? *value < *than : *value > *than;
}

std::string RecordLabel(RecordKind kind) {
    std::string label = NamesOf(kind).label;
    if (!label.empty() && label[0] >= 'A' && label[0] <= 'Z')
        label[0] = static_cast<char>(label[0] - 'A' + 'a');
    return label;
}

std::string FormatRecordValue(RecordKind kind, std::int64_t value) {
    if (kind == RecordKind::FastestCollection) return PlayTime(sf::microseconds(value));
    return std::to_string(value);
}

// ---- A life, frame by frame

void LifeTally::See(const GameState& game) {
    const bool levelStarted = game.biome != biome;
    biome = game.biome;
    lifeEnded = false;
    // What the frame before saw of the heart and the message belonged to the level before.
    if (levelStarted) {
        won = false;
        collectionShown = false;
    }
    // The first life needs no reset, since `living` begins true; a level change while alive goes
    // on in the same life.
    if (!living && levelStarted) {
        living = true;
        life = {};
        lifeStart = game.time.Now();
    }
    // True only in the frame the flag turns on: standing on the heart for 60 frames adds one
    // world, not 60.
    const bool winning = game.player.won && !won;
    const bool collecting = CollectionMessageIsShown(game) && !collectionShown;
    won = game.player.won;
    collectionShown = CollectionMessageIsShown(game);
    if (!living) return;

    Raise(life[IndexOf(RecordKind::MostHearts)], HeartsHeld(game.hud));
    Raise(life[IndexOf(RecordKind::MostCoins)], game.hud.coins);
    std::optional<std::int64_t>& worlds = life[IndexOf(RecordKind::WorldsWon)];
    if (winning) worlds = worlds.value_or(0) + 1;
    if (collecting) {
        std::optional<std::int64_t>& collections = life[IndexOf(RecordKind::Collections)];
        collections = collections.value_or(0) + 1;
        std::optional<std::int64_t>& fastest = life[IndexOf(RecordKind::FastestCollection)];
        // Only the first collection sets the time: lifeStart stays put, so a later one in this
        // life could not be faster.
        if (!fastest) fastest = (game.time.Now() - lifeStart).asMicroseconds();
    }
    for (const RecordKindNames& names : kRecordKinds) {
        const int k = IndexOf(names.kind);
        if (Beats(names.kind, life[k], best[k])) best[k] = life[k];
    }
    if (game.player.dead) {
        living = false;
        lifeEnded = true;
    }
}

// ---- Which runs are records

std::optional<RecordKind> RecordKindOf(std::string_view madeBy) {
    const std::size_t at = madeBy.rfind(kRecordSuffix);
    if (at == std::string_view::npos) return std::nullopt;
    return RecordKindNamed(madeBy.substr(at + kRecordSuffix.size()));
}

std::string MadeByAsRecord(std::string_view madeBy, RecordKind kind) {
    // An unknown name after the suffix is kept: "x, record foo" becomes "x, record foo, record
    // most-coins", and RecordKindOf, searching from the end, still finds most-coins.
    if (RecordKindOf(madeBy)) madeBy = madeBy.substr(0, madeBy.rfind(kRecordSuffix));
    return std::string(madeBy) + std::string(kRecordSuffix) + NamesOf(kind).name;
}
