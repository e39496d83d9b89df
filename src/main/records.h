#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "main/game_state.h"
#include "replay/replay_file.h"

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
inline constexpr RecordKindNames kRecordKinds[kRecordKindCount] = {
    {"most-hearts", "Most hearts at once", RecordKind::MostHearts, false},
    {"collections", "Full collections", RecordKind::Collections, false},
    {"most-coins", "Most coins at once", RecordKind::MostCoins, false},
    {"worlds-won", "Worlds won", RecordKind::WorldsWon, false},
    {"fastest-collection", "Fastest full collection", RecordKind::FastestCollection, true},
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

// tovalinn/records in the user's data folder, beside the runs F9 saves; empty when there is no
// data folder.
std::filesystem::path RecordFolder();

// One record: the best value of its kind, when it was set, and the run that shows it.
struct Record {
    RecordKind kind = RecordKind::MostHearts;
    std::int64_t value = 0;
    std::string date;  // local time it was kept, "2026-12-17 14:03"
    std::filesystem::path file;
};

// "Most coins at once: 5, 2026-12-17 14:03, /path/most-coins.replay", as --records lists it.
std::string RecordLine(const Record& record);
// "New record: most coins at once 5", as the game announces one.
std::string NewRecordText(const Record& record);

// The record book: a folder holding one run for each kind it has a record of,
// "<name>.replay", and an index, records.txt, of what each shows and when it was set. The runs
// are the truth; the index only saves playing them back to list the records by name and date.
// Every file is written whole or not at all, replacing the old only by a rename.
inline constexpr const char* kRecordIndexName = "records.txt";

struct RecordBook {
    std::filesystem::path folder;  // empty: nowhere to keep records
    std::array<std::optional<Record>, kRecordKindCount> records;

    // The book as its folder holds it. Each run is read and played back, and only a run that
    // verifies keeps its record, at the value the playback shows. A run missing, damaged, cut
    // short or playing otherwise costs one line on `errors`; an index damaged or disagreeing
    // with the runs costs one line and is written again from the runs that verify. Whatever
    // the folder's paths name (folders, links, pipes, huge files) costs a line, never a hang.
    static RecordBook Load(const std::filesystem::path& folder, std::ostream& errors);

    // Plays `run` back and keeps it as the record of every kind in which one of its lives beat
    // the book; returns the records it set. A run that does not play back the same sets none,
    // and a save that fails keeps the old record whole; either costs one line on `errors`.
    // `now` dates the new records. Watching or verifying a run never calls this: only play.
    std::vector<Record> Offer(const Replay& run, std::ostream& errors,
                              std::time_t now = std::time(nullptr));

    std::filesystem::path FileOf(RecordKind kind) const;
    std::filesystem::path IndexPath() const { return folder / kRecordIndexName; }
};

// The index's text: a version line, then one line for each record held.
std::string FormatRecordIndex(const RecordBook& book);

// --records: the book's records, one a line on `out`, or a line saying there are none yet;
// whatever is wrong with the folder is said on `errors`. Returns the exit status, 0.
int ShowRecords(const std::filesystem::path& folder, std::ostream& out, std::ostream& errors);
