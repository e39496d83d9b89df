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

#include "recordings/record_kinds.h"
#include "replay/replay_file.h"

// tovalinn/records in the user's data folder, beside the runs F9 saves; empty when there is no
// data folder.
std::filesystem::path RecordFolder();

// A record as the options screen lists it, ready to be shown.
struct ShownRecord {
    std::string name;   // "Most coins at once"
    std::string value;  // "5", "2:41.3"
    std::string date;   // "2026-12-17 14:03"
    std::filesystem::path file;
};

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
