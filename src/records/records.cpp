/*
 * Stores the best run of each kind as a replay file of its own, beside a small text index. The
 * runs decide and the index only helps: Load plays back each file, takes the value it shows, uses
 * the index for the dates, and writes the index again when the two disagree. Offer plays a new run
 * once, saves a copy for every kind it beats and then writes the index. A kind's number is its
 * place in the book, in the index lines and in a verdict's values alike.
 */
#include "records/records.h"

#include <chrono>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/config_folder.h"
#include "platform/local_time.h"
#include "platform/read_file.h"
#include "platform/words.h"
#include "recordings/run_recording.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIndexVersion = "tovalinn records 1";
constexpr std::size_t kLongestIndex = 4096;  // a full one is under 400 bytes
// Eighteen nines are still below the largest int64, about 9.2 * 10^18, so adding up the digits in
// ReadIndexLine cannot overflow.
constexpr int kLongestValueDigits = 18;      // any int64 count or time fits

int IndexOf(RecordKind kind) { return static_cast<int>(kind); }

std::string LocalDate(std::time_t when) {
    const std::tm local = LocalTimeOf(when);
    char date[32];
    // When strftime returns 0 the buffer's contents are not defined, so it is made an empty
    // string.
    if (std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local) == 0) date[0] = '\0';
    return date;
}

// When the file was last written, for a record whose index line lost its date.
std::string FileDate(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(path, error);
    // With no time to read from the file, the present stands in, so that the record still has a
    // date to write in its index line.
    if (error) return LocalDate(std::time(nullptr));
    // The file clock may count from another start than the system clock, so the time is converted
    // before it becomes a time_t, and then cut to the system clock's own step.
    const auto system = std::chrono::file_clock::to_sys(written);
    return LocalDate(std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(system)));
}

// Takes no sign, space or empty text, so a value such as "-5" is refused.
bool Digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Does not check its input or its size: SaneDate passes it at most four characters, and only after
// Digits has accepted them.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// "2026-12-17" and "14:03", as LocalDate writes them, within the calendar and the clock.
bool SaneDate(std::string_view day, std::string_view time) {
    // The lengths are checked first, so that the fixed positions here and the substr calls below
    // stay inside the text.
    if (day.size() != 10 || day[4] != '-' || day[7] != '-' || time.size() != 5 || time[2] != ':') {
        return false;
    }
    const std::string_view year = day.substr(0, 4), month = day.substr(5, 2),
                           date = day.substr(8, 2), hour = time.substr(0, 2),
                           minute = time.substr(3, 2);
    if (!Digits(year) || !Digits(month) || !Digits(date) || !Digits(hour) || !Digits(minute)) {
        return false;
    }
    return Number(month) >= 1 && Number(month) <= 12 && Number(date) >= 1 && Number(date) <= 31 &&
           Number(hour) <= 23 && Number(minute) <= 59;
}

// One fixed name for each kind, so a new record replaces the file of the one before it.
std::string FileNameOf(RecordKind kind) {
    return std::string(NamesOf(kind).name) + kReplayExtension;
}

// What the index says of one record.
struct IndexLine {
    std::int64_t value = 0;
    std::string date;
    std::string file;
};

// What the index says, or why it says nothing that can be trusted.
struct Index {
    // Placed by IndexOf; an empty place means the index has no line for that kind.
    std::array<std::optional<IndexLine>, kRecordKindCount> lines;
    bool missing = false;
    std::string damage;  // empty when every line made sense
};

// One record's line into `index`; says why not, or nothing.
std::string ReadIndexLine(std::string_view line, Index& index) {
    const std::vector<std::string_view> words = WordsOf(line);
    // Five words for four things, as the date has a space in it: kind, value, day, time, file.
    if (words.size() != 5) return "a line does not hold a kind, a value, a date and a file";
    const std::optional<RecordKind> kind = RecordKindNamed(words[0]);
    if (!kind) return "a line names no kind of record";
    std::optional<IndexLine>& slot = index.lines[IndexOf(*kind)];
    if (slot) return "two lines name the record of " + RecordLabel(*kind);
    if (!Digits(words[1]) || words[1].size() > kLongestValueDigits) {
        return "the record of " + RecordLabel(*kind) + " has no value";
    }
    if (!SaneDate(words[2], words[3]))
        return "the record of " + RecordLabel(*kind) + " has no date";
    // Filled only after every check has passed, so a refused line leaves its place empty and Load
    // treats the kind as having no line.
    slot.emplace();
    for (const char c : words[1])
        slot->value = slot->value * 10 + (c - '0');
    slot->date = std::string(words[2]) + " " + std::string(words[3]);
    slot->file = words[4];
    return {};
}

Index ReadIndex(const fs::path& path) {
    Index index;
    std::error_code error;
    // The game writes a plain file; a pipe could keep the reading waiting.
    if (fs::status(path, error).type() == fs::file_type::fifo) {
        index.damage = "is a pipe, not a file";
        return index;
    }
    const FileRead file = ReadSmallFile(path, kLongestIndex);
    if (file.problem == FileRead::Problem::Missing) {
        index.missing = true;
        return index;
    }
    if (file.problem != FileRead::Problem::None) {
        index.damage = file.error;
        return index;
    }
    std::string_view text = file.bytes;
    bool versionSeen = false;
    while (!text.empty() && index.damage.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line end is still read: find gives npos, substr takes the rest,
        // and the whole text is removed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
        if (!versionSeen) {
            if (line != kIndexVersion) index.damage = "does not begin as the game writes it";
            versionSeen = true;
            continue;
        }
        // The first bad line stops the reading, but the lines before it stay in the index, so Load
        // can still use their dates.
        index.damage = ReadIndexLine(line, index);
    }
    // The loop marks the version as seen on its first pass whatever that line says, so this is
    // reached only by a file with no bytes.
    if (!versionSeen) index.damage = "is empty";
    return index;
}

// The record of `kind` that the run at `path` shows when played back, or why there is none.
// A missing run says nothing unless the index expected it.
std::optional<std::int64_t> VerifiedValue(const fs::path& path, RecordKind kind, bool expected,
                                          std::string& why) {
    std::error_code error;
    // Looks at the entry itself and does not follow a link. A link whose target is gone is
    // therefore not taken for a missing run and goes on to the read below.
    const fs::file_type type = fs::symlink_status(path, error).type();
    if (type == fs::file_type::not_found) {
        if (expected) why = "does not exist";
        return std::nullopt;
    }
    if (fs::status(path, error).type() == fs::file_type::fifo) {  // as the index's
        why = "is a pipe, not a file";
        return std::nullopt;
    }
    const ReplayRead read = ReadReplayFile(path);
    if (!read.replay) {
        why = read.error;
        return std::nullopt;
    }
    // Checked before the playback, which is the slow part. A run that names no kind fails as well,
    // since an empty optional equals no kind, and so does the file of one kind put under another's
    // name.
    if (RecordKindOf(read.replay->madeBy) != kind) {
        why = "is not a run kept as the record of " + RecordLabel(kind);
        return std::nullopt;
    }
    const Verdict verdict = VerifyReplay(*read.replay);
    if (verdict.status != 0) {
        why = verdict.line;
        return std::nullopt;
    }
    // A run can play back the same and still hold nothing of this kind, so a good verdict alone
    // does not make a record.
    const std::optional<std::int64_t> value = verdict.best[IndexOf(kind)];
    if (!value) why = "its run holds no record of " + RecordLabel(kind);
    return value;
}

}  // namespace

// ---- The book

fs::path RecordFolder() {
    const fs::path data = UserDataFolder();
    // The empty path is passed on as the sign that there is nowhere to keep records: Load then
    // returns an empty book, Offer saves nothing and ShowRecords says so.
    if (data.empty()) return {};
    return data / "tovalinn" / "records";
}

std::string RecordLine(const Record& record) {
    return std::string(NamesOf(record.kind).label) + ": " +
           FormatRecordValue(record.kind, record.value) + ", " + record.date + ", " +
           record.file.string();
}

std::string NewRecordText(const Record& record) {
    return "New record: " + RecordLabel(record.kind) + " " +
           FormatRecordValue(record.kind, record.value);
}

fs::path RecordBook::FileOf(RecordKind kind) const { return folder / FileNameOf(kind); }

// Has to match what ReadIndex accepts, the version line first and then five words to a line. If
// only one side changed, Load would take every index for damaged and write it again.
std::string FormatRecordIndex(const RecordBook& book) {
    std::string text = std::string(kIndexVersion) + "\n";
    for (const std::optional<Record>& record : book.records) {
        if (!record) continue;
        text += std::string(NamesOf(record->kind).name) + " " + std::to_string(record->value) +
                " " + record->date + " " + FileNameOf(record->kind) + "\n";
    }
    return text;
}

RecordBook RecordBook::Load(const fs::path& folder, std::ostream& errors) {
    RecordBook book;
    book.folder = folder;
    if (folder.empty()) return book;
    const Index index = ReadIndex(book.IndexPath());
    // The first thing the index says that the runs do not; a run dropped is said on its own.
    std::string disagrees = index.damage;
    // Kept apart from the text above, because a dropped run also calls for a new index although
    // its reason has already been given.
    bool writeAgain = !index.damage.empty();
    for (const RecordKindNames& names : kRecordKinds) {
        const std::optional<IndexLine>& line = index.lines[IndexOf(names.kind)];
        const fs::path path = book.FileOf(names.kind);
        std::string why;
        const std::optional<std::int64_t> value =
            VerifiedValue(path, names.kind, line.has_value(), why);
        if (!why.empty()) {
            errors << "tovalinn: " << path.string() << ": " << why << "; the record of "
                   << RecordLabel(names.kind) << " is dropped\n";
        }
        // Without a run that verifies, the kind stays empty. The index needs writing again only if
        // it had a line for it; no file and no line is simply a kind without a record yet.
        if (!value) {
            writeAgain = writeAgain || line.has_value();
            continue;
        }
        std::string differs;
        // Reached only when a run did verify, so a new folder with neither index nor runs gives no
        // message and no file.
        if (index.missing) {
            differs = "is missing";
        } else if (!line) {
            differs = "has no line for the record of " + RecordLabel(names.kind);
        } else if (line->value != *value) {
            // The run wins: if the index says 40 and the playback shows 52, the book holds 52 and
            // the index is corrected.
            differs = "says " + RecordLabel(names.kind) + " " +
                      FormatRecordValue(names.kind, line->value) + " where its run shows " +
                      FormatRecordValue(names.kind, *value);
        } else if (line->file != FileNameOf(names.kind)) {
            differs = "names another file for the record of " + RecordLabel(names.kind);
        }
        if (disagrees.empty()) disagrees = differs;
        // The date in the index is kept even where its value was wrong. The path comes from the
        // kind, not from the file name the index gives.
        book.records[IndexOf(names.kind)] =
            Record{names.kind, *value, line ? line->date : FileDate(path), path};
    }
    writeAgain = writeAgain || !disagrees.empty();
    if (!writeAgain) return book;
    const std::string problem = WriteFileAtomically(book.IndexPath(), FormatRecordIndex(book));
    // Nothing disagreed, so the index was written only to leave out a dropped run, and that has
    // been reported above.
    if (disagrees.empty() && problem.empty()) return book;
    errors << "tovalinn: " << book.IndexPath().string() << ": ";
    if (!disagrees.empty()) errors << disagrees << "; ";
    if (problem.empty()) {
        errors << "written again from the runs that verify\n";
    } else {
        errors << "could not write it again (" << problem << ")\n";
    }
    return book;
}

// Plays the run once for all kinds, then treats each kind on its own, so one run can set several
// records and be saved under several names.
std::vector<Record> RecordBook::Offer(const Replay& run, std::ostream& errors, std::time_t now) {
    const Verdict verdict = VerifyReplay(run);
    if (verdict.status != 0) {
        errors << "tovalinn: the run sets no record, as it does not play back the same ("
               << verdict.line << ")\n";
        return {};
    }
    std::vector<Record> kept;
    std::string failed;  // the first save that went wrong
    Replay record = run;
    for (const RecordKindNames& names : kRecordKinds) {
        const int k = IndexOf(names.kind);
        const std::optional<Record>& held = records[k];
        const std::optional<std::int64_t> value = verdict.best[k];
        if (!Beats(names.kind, value, held ? std::optional(held->value) : std::nullopt)) continue;
        // Tested only once a kind is beaten, so a run that sets no record gives no error for a
        // missing folder.
        if (folder.empty()) {
            failed = "there is no data folder";
            break;
        }
        // Built from the original run's text each time, so the mark of one kind is not carried
        // into the next one's file.
        record.madeBy = MadeByAsRecord(run.madeBy, names.kind);
        const std::string problem = WriteFileAtomically(FileOf(names.kind), EncodeReplay(record));
        // The book changes only after the file is written, so a failed save leaves the old record
        // standing. The other kinds are still tried, and only the first failure is reported.
        if (!problem.empty()) {
            if (failed.empty()) failed = FileOf(names.kind).string() + ": " + problem;
            continue;
        }
        const Record newRecord{names.kind, value.value_or(0), LocalDate(now), FileOf(names.kind)};
        records[k] = newRecord;
        kept.push_back(newRecord);
    }
    // Written once, after the runs. If this fails, the new records still count as kept: their
    // files are in place, and the next Load takes the values from them and repairs the index.
    if (!kept.empty()) {
        const std::string problem = WriteFileAtomically(IndexPath(), FormatRecordIndex(*this));
        if (!problem.empty() && failed.empty()) failed = IndexPath().string() + ": " + problem;
    }
    if (!failed.empty()) errors << "tovalinn: could not keep a new record: " << failed << "\n";
    return kept;
}

int ShowRecords(const fs::path& folder, std::ostream& out, std::ostream& errors) {
    if (folder.empty()) {
        out << "No records: there is no data folder to keep them in.\n";
        return 0;
    }
    // Loading plays back every run the folder holds and may write the index again, so even showing
    // the records takes time and can change that file.
    const RecordBook book = RecordBook::Load(folder, errors);
    bool any = false;
    for (const std::optional<Record>& record : book.records) {
        if (!record) continue;
        out << RecordLine(*record) << "\n";
        any = true;
    }
    // An empty book is an ordinary answer and still returns 0; runs that were dropped have been
    // named on the error stream by Load.
    if (!any) out << "No records yet: a life's best is kept in " << folder.string() << "\n";
    return 0;
}
