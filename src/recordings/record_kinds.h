#pragma once

#include <SFML/System/Time.hpp>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/translation.h"
#include "rules/game_state.h"

// The player's best lives, each kept as the recorded run that played it. A life runs from the
// start of the run, or from the level start after a death, to the next death or the end of the
// run. Nothing about a record is taken on trust: its value is always the one its run shows when
// played back, so a record raised by hand in a file is only a file that disagrees.

// The kinds of record, in the order of kRecordKinds.
enum class RecordKind { MostHearts, Collections, MostCoins, WorldsWon, FastestCollection };
inline constexpr int kRecordKindCount = 5;

struct RecordKindNames {
    const char* name;   // in files: "most-coins"
    const char* label;  // for people: "Most coins at once"
    RecordKind kind;
    bool fewerIsBetter;
};
// TRANSLATORS: the record kinds, on the options screen's records page at 16 px from x 40 with
// the value at x 264: at most 27 columns, a full-width character two.
inline constexpr RecordKindNames kRecordKinds[kRecordKindCount] = {
    {"most-hearts", N_("Most hearts at once"), RecordKind::MostHearts, false},
    {"collections", N_("Full collections"), RecordKind::Collections, false},
    {"most-coins", N_("Most coins at once"), RecordKind::MostCoins, false},
    {"worlds-won", N_("Worlds won"), RecordKind::WorldsWon, false},
    {"fastest-collection", N_("Fastest full collection"), RecordKind::FastestCollection, true},
};
inline const RecordKindNames& NamesOf(RecordKind kind) {
    return kRecordKinds[static_cast<int>(kind)];
}

// One value for each kind, in the order of kRecordKinds: a count, or for the fastest collection
// microseconds of the game's time. A kind in which nothing was done (no coin held, no
// collection) has none: nothing is a record of it.
using RecordValues = std::array<std::optional<std::int64_t>, kRecordKindCount>;

// Whether `value` is a better one of its kind than `than`: larger, or for the fastest smaller.
// Anything beats none; an equal value does not beat.
bool Beats(RecordKind kind, std::optional<std::int64_t> value, std::optional<std::int64_t> than);

// The label within a sentence: "most coins at once".
std::string RecordLabel(RecordKind kind);
// A value as people read it: "5", or a play time "2:41.3" for the fastest collection.
std::string FormatRecordValue(RecordKind kind, std::int64_t value);

// What a life has done so far, kept frame by frame from outside the rules: fed every finished
// frame, it knows the life being played, the best of every life so far, and whether the frame
// ended a life. Between a death and the next level start no life is being played.
struct LifeTally {
    RecordValues life;             // the life being played, or the one a death ended last
    RecordValues best;             // the best of each kind over every life, this one included
    bool lifeEnded = false;        // the frame seen last ended a life: the character died in it
    bool living = true;            // false from a death to the level start after it
    sf::Time lifeStart;            // the game's time the life began: start-up readies it at 0
    int biome = 0;                 // every level start moves to the next biome
    bool won = false;              // the character stood on this level's heart in the frame before
    bool collectionShown = false;  // the message of a full collection showed in the frame before

    // One finished frame; reads the game's time for the moment it began.
    void See(const GameState& game);
};

// Which kind a recording is a record of: its "made by" ends in ", record <name>"
// ("Linux, SFML 2.5.1, record most-coins"). None for an ordinary run.
std::optional<RecordKind> RecordKindOf(std::string_view madeBy);
// The same "made by" saying it is a record of `kind`, and of no other.
std::string MadeByAsRecord(std::string_view madeBy, RecordKind kind);

// The kind a file calls `name` ("most-coins"), if any.
std::optional<RecordKind> RecordKindNamed(std::string_view name);
