// Whatever a path names (a folder, a link to nothing or to itself, a pipe, a device, a file of
// gigabytes or one that may not be read), the game's readers and writers say so in one line and
// go on: never a crash, a hang or a file read whole before it is looked at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "desktop/replay_session.h"
#include "desktop/settings.h"
#include "platform/atomic_file.h"
#include "platform/read_file.h"
#include "replay/replay_file.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder holding one of each odd thing.
struct OddPaths {
    fs::path root = fs::temp_directory_path() /
                    ("tovalinn-paths-" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(getpid()));
    fs::path folder = root / "folder";
    fs::path dangling = root / "dangling";
    fs::path loop = root / "loop";
    fs::path pipe = root / "pipe";
    fs::path huge = root / "huge";
    fs::path locked = root / "locked";
    fs::path empty = root / "empty";
    fs::path text = root / "text";
    fs::path readOnly = root / "read-only";  // a folder that may be read, not written
    fs::path device = "/dev/zero";

    OddPaths() {
        fs::remove_all(root);
        fs::create_directories(folder);
        fs::create_symlink(root / "nowhere", dangling);
        fs::create_symlink(root / "loop-2", loop);
        fs::create_symlink(loop, root / "loop-2");
        EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::ofstream(huge) << "Tovalinn replay\n";
        fs::resize_file(huge, std::uintmax_t{3} << 30);  // three gigabytes, and none on the disk
        std::ofstream(locked) << "Tovalinn replay\n";
        fs::permissions(locked, fs::perms::none);
        std::ofstream{empty};
        std::ofstream(text) << "version 1\nfullscreen yes\n";
        fs::create_directories(readOnly);
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    }
    ~OddPaths() { fs::remove_all(root); }
    OddPaths(const OddPaths&) = delete;
    OddPaths& operator=(const OddPaths&) = delete;

    // Whoever may read anything (root) reads a file without permission all the same.
    static bool CanReadAnything() { return geteuid() == 0; }
};

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OddPaths, ARecordingIsReadFromNothingButAFileOrAPipe) {
    const OddPaths paths;
    const struct {
        fs::path path;
        std::string error;
    } kCases[] = {
        {paths.folder, "is a folder"},
        {paths.dangling, "does not exist"},
        {paths.loop, "is a loop of symbolic links"},
        {paths.pipe, "not a Tovalinn replay"},  // no one at the other end: nothing in it
        {paths.device, "is a device, not a file"},
        {paths.huge, "too large for a recording (more than 128 MB)"},
        {paths.locked, OddPaths::CanReadAnything()
                           ? "damaged or cut short (its check sum does not match)"
                           : "cannot be opened (Permission denied)"},
        {paths.empty, "not a Tovalinn replay"},
        {paths.text, "not a Tovalinn replay"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ReadReplayFile(c.path).error, c.error) << c.path;
        // --verify: that line, after the path, and status 2.
        std::ostringstream out, err;
        EXPECT_EQ(VerifyReplayFile(c.path, out, err), 2) << c.path;
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "tovalinn: " + c.path.string() + ": " + c.error + "\n");
    }
}

// A pipe that never ends is looked at as it comes: a wrong beginning ends the reading at once,
// a right one ends it at the largest size a recording has.
TEST(OddPaths, APipeThatNeverEndsIsGivenUpOn) {
    const OddPaths paths;
    std::signal(SIGPIPE, SIG_IGN);  // the writer learns of the reader's leaving from write()
    for (const std::string start : {"no replay at all\n", "Tovalinn replay\n"}) {
        std::thread endless([&paths, start] {
            const int fd = open(paths.pipe.c_str(), O_WRONLY);
            if (fd < 0) return;
            const std::string zeros(65536, '\0');
            bool open = write(fd, start.data(), start.size()) > 0;
            while (open)
                open = write(fd, zeros.data(), zeros.size()) > 0;
            close(fd);
        });
        // Until the writer is there, the reader would find the pipe empty.
        const int waiting = open(paths.pipe.c_str(), O_RDONLY);
        const FileRead read = ReadSmallFile(paths.pipe, kLargestReplay, "Tovalinn replay\n");
        close(waiting);
        endless.join();
        EXPECT_NE(read.problem, FileRead::Problem::None) << start;
        EXPECT_EQ(read.problem,
                  start[0] == 'T' ? FileRead::Problem::TooLarge : FileRead::Problem::WrongStart);
    }
}

// A pipe whose writer is there but sends nothing, from the start or after the first bytes, is
// waited for as long as the reader's patience says, and no less, then given up on with a line
// that names that wait.
TEST(OddPaths, APipeThatFallsSilentIsWaitedForItsWholePatience) {
    using namespace std::chrono_literals;
    const OddPaths paths;
    constexpr std::chrono::milliseconds kPatience = 250ms;
    for (const std::string sent : {"", "Tovalinn"}) {
        // Held open for writing here, and silent: the reader finds a writer, not an end.
        const int writer = open(paths.pipe.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(write(writer, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
        const auto began = std::chrono::steady_clock::now();
        const FileRead read =
            ReadSmallFile(paths.pipe, kLargestReplay, "Tovalinn replay\n", kPatience);
        const auto waited = std::chrono::steady_clock::now() - began;
        close(writer);
        EXPECT_EQ(read.error, "sent nothing for 0.25 seconds") << '"' << sent << '"';
        EXPECT_GE(waited, kPatience) << '"' << sent << '"';
    }
}

TEST(OddPaths, SettingsFromAnOddPathCostOneLineAndTheDefaults) {
    const OddPaths paths;
    const struct {
        fs::path path;
        int lines;
    } kCases[] = {
        {paths.folder, 1}, {paths.dangling, 0}, {paths.loop, 1},   {paths.pipe, 1},
        {paths.device, 1}, {paths.huge, 1},     {paths.locked, 1}, {paths.empty, 1},
    };
    for (const auto& c : kCases) {
        std::ostringstream errors;
        EXPECT_EQ(LoadSettings(c.path, errors), Settings{}) << c.path;
        const std::string said = errors.str();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.lines) << c.path << ": " << said;
    }
    std::ostringstream errors;
    EXPECT_EQ(LoadSettings(paths.text, errors), (Settings{true, false}));
    EXPECT_EQ(errors.str(), "");
}

TEST(OddPaths, ARunIsRecordedOnlyWhereAFileCanBe) {
    const OddPaths paths;
    const struct {
        fs::path path;
        std::string why;
    } kCases[] = {
        {paths.folder, "is a folder"},
        {paths.dangling, "is a link to nothing"},
        {paths.loop, "is a loop of symbolic links"},
        {paths.pipe, "is a pipe, not a file"},
        {"/dev/null", "is a device, not a file"},
        {paths.loop / "run.replay", "cannot be reached (Too many levels of symbolic links)"},
        {paths.text / "run.replay", "is in something that is not a folder"},
        {paths.text / "new" / "run.replay", "is in something that is not a folder"},
        // Whoever may write anywhere (root) is not kept out by a folder's permissions; the
        // process tests try these as someone else.
        {paths.readOnly / "run.replay",
         OddPaths::CanReadAnything() ? "" : "cannot be written (Permission denied)"},
        {paths.readOnly / "new" / "run.replay",
         OddPaths::CanReadAnything() ? "" : "cannot be written (Permission denied)"},
        {paths.text, ""},                                    // replaced when the run is saved
        {paths.root / "new" / "deeper" / "run.replay", ""},  // made then
        {"run.replay", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(WhyNotAFileToWrite(c.path), c.why) << c.path;
}

// F9 names its file by the local date and time of the save, and never takes a name in use.
TEST(OddPaths, F9NamesItsFileByTheDateAndTime) {
    const OddPaths paths;
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 7;
    when.tm_hour = 8;
    when.tm_min = 5;
    when.tm_sec = 3;
    for (const char* expected : {"2026-12-07_08-05-03.replay", "2026-12-07_08-05-03-2.replay",
                                 "2026-12-07_08-05-03-3.replay"}) {
        const fs::path name = ReplayFileName(paths.folder, when);
        EXPECT_EQ(name, paths.folder / expected);
        std::ofstream{name};
    }
    // A folder that cannot be looked into is found out by the save, in one line.
    const fs::path unusable = ReplayFileName(paths.loop / "replays", when);
    EXPECT_EQ(unusable, paths.loop / "replays" / "2026-12-07_08-05-03.replay");
    std::ostringstream out, err;
    EXPECT_FALSE(SaveReplay(unusable, Replay{}, out, err));
    EXPECT_EQ(out.str(), "");
    const std::string said = err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A save killed part way leaves its temporary file behind, perhaps longer than the next, or
// something else takes its name: the next save makes it afresh and writes only what it holds.
TEST(OddPaths, ASaveAfterAKilledOneWritesOnlyItsOwnBytes) {
    const OddPaths paths;
    const fs::path file = paths.root / "saved.txt";
    const fs::path temporary = TemporaryFileFor(file);
    std::ofstream(temporary) << std::string(10000, 'x');
    EXPECT_EQ(WriteFileAtomically(file, "short"), "");
    EXPECT_EQ(Contents(file), "short");
    EXPECT_FALSE(fs::exists(temporary));

    // A link there is not followed: the file it names stays as it was.
    fs::create_symlink(paths.text, temporary);
    EXPECT_EQ(WriteFileAtomically(file, "again"), "");
    EXPECT_EQ(Contents(file), "again");
    EXPECT_EQ(Contents(paths.text), "version 1\nfullscreen yes\n");

    // Nor does a pipe there hold the save up.
    ASSERT_EQ(mkfifo(temporary.c_str(), 0600), 0);
    EXPECT_EQ(WriteFileAtomically(file, "third"), "");
    EXPECT_EQ(Contents(file), "third");
}

}  // namespace
