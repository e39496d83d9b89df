// Today's caves: one seed a day, GNU's rand() rebuilt on every system, and one life that counts.
#include "recordings/daily_caves.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/daily_session.h"
#include "desktop/options_screen.h"
#include "desktop/recording_session.h"
#include "platform/c_rand.h"
#include "recordings/rule_state.h"
#include "support/play_harness.h"
#include "support/scripted_random.h"

namespace fs = std::filesystem;

namespace {

// The date rule: FNV-1a of "tovalinn daily DATE", its top bit cleared (worked out apart from
// the game, with Python's integers).
TEST(TodaysCaves, EachDayHasOneSeedByTheDateRule) {
    const struct {
        const char* date;
        unsigned seed;
    } kDays[] = {
        {"2026-12-18", 1889539289u},
        {"2027-01-01", 1959300020u},
        {"2028-02-29", 1743893332u},
        {"1970-01-01", 898417116u},
    };
    for (const auto& day : kDays)
        EXPECT_EQ(DailySeed(day.date), day.seed) << day.date;
}

// The day is the UTC date, whatever the local time zone says; its last second and the next
// day's first choose different caves.
TEST(TodaysCaves, TheDayIsTheUtcDateOfTheClock) {
    const struct {
        std::time_t now;
        const char* date;
    } kMoments[] = {
        {0, "1970-01-01"},
        {1797551999, "2026-12-17"},
        {1797552000, "2026-12-18"},
        {1829087999, "2027-12-17"},
    };
    for (const auto& moment : kMoments) {
        const TodaysCaves caves = CavesByDate(moment.now);
        EXPECT_EQ(caves.date, moment.date) << moment.now;
        EXPECT_EQ(caves.seed, DailySeed(moment.date)) << moment.now;
        EXPECT_TRUE(caves.ticket.empty());
    }
}

// The rules' state a game starts with, from whatever source this thread draws from.
StateWords FirstWorld(unsigned seed) {
    return RuleStateOf(*std::make_unique<GameState>(seed, true));
}

// Today's first world is the one GNU's rand() seeded with the day's seed carves, however the
// process's own rand() was seeded or drawn from; and the process's rand() goes on afterwards as
// if today's caves had never been made.
TEST(TodaysCaves, TheFirstWorldIsGnusWhateverTheProcessDraws) {
    const unsigned seed = DailySeed("2026-12-18");
    std::vector<int> gnu;
    RandReplica replica(RandFamily::Glibc, seed);
    for (int i = 0; i < 20000; ++i)
        gnu.push_back(replica.Next());
    StateWords expected;
    {
        const ScriptedRandom scripted(gnu);
        expected = FirstWorld(seed);
    }
    for (const unsigned processSeed : {1u, 777u, seed}) {
        std::srand(processSeed);
        std::vector<int> before(5);
        for (int& number : before)
            number = std::rand();
        std::srand(processSeed);
        (void)std::rand();
        StateWords made;
        {
            const TodaysDraws today(seed);
            made = FirstWorld(seed);
        }
        EXPECT_EQ(made, expected) << "the process's rand() seeded with " << processSeed;
        std::vector<int> after(4);
        for (int& number : after)
            number = std::rand();
        EXPECT_EQ(after, std::vector<int>(before.begin() + 1, before.end()))
            << "the process's rand() was drawn from or seeded again";
    }
#ifdef __GLIBC__
    // And that is what this system's own rand() makes of the seed.
    std::srand(seed);
    EXPECT_EQ(FirstWorld(seed), expected);
#endif
}

// A folder of the test's own in place of the user's replays folder.
struct ReplaysFolder {
    fs::path folder = fs::temp_directory_path() /
                      ("tovalinn-daily-" +
                       std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                       "-" + std::to_string(getpid()));

    ReplaysFolder() { fs::remove_all(folder); }
    ~ReplaysFolder() { fs::remove_all(folder); }
    ReplaysFolder(const ReplaysFolder&) = delete;
    ReplaysFolder& operator=(const ReplaysFolder&) = delete;
};

// The game as --daily plays it: the recording enters today's caves before the game is made.
struct DailyPlay {
    TodaysCaves caves = CavesByDate(1797552000);  // 2026-12-18
    ReplaysFolder replays;
    std::ostringstream said;
    std::ostringstream complaints;
    RunRecording recording{99, {}};
    std::optional<PlayHarness> play;
    int lifeFrames = 0;  // frames up to and including the first death

    DailyPlay() {
        EnterTodaysCaves();
        play.emplace(caves.seed);
        recording.Listen(play->io);
        play->io.ran = [this, ran = play->io.ran](const GameState& game, const FrameKeys& keys) {
            ran(game, keys);
            if (!died) ++lifeFrames;
            died = died || game.player.dead;
        };
    }
    void EnterTodaysCaves() {
        recording.EnterTodaysCaves(caves, replays.folder);
        recording.daily->out = &said;
        recording.daily->err = &complaints;
        died = false;
        lifeFrames = 0;
    }
    // R for a world with crawlers, standing still in it for a while until one gets the
    // character, and R again for the next world when none does.
    void StandUntilCaught() {
        play->Frames(20);
        play->Hold(Keys({&FrameKeys::start}), 1);
        play->Frames(20);
        for (int world = 0; world < 8 && !play->game->player.dead; ++world) {
            play->Hold(Keys({&FrameKeys::restart}), 1);
            for (int i = 0; i < 450 && !play->game->player.dead; ++i)
                play->Frame();
        }
        ASSERT_TRUE(play->game->player.dead) << play->Where();
    }

private:
    bool died = false;
};

Replay Read(const fs::path& path) {
    const ReplayRead read = ReadReplayFile(path);
    EXPECT_TRUE(read.replay) << path << ": " << read.error;
    return read.replay.value_or(Replay{});
}

// The day's life ends at the first death, that frame included: its file says the day, the seed
// and GNU's generator, and verifies; the game goes on in the same caves as practice, which the
// whole run's recording keeps. A second run of the day, begun from the options screen, is kept
// beside the first, and starts in the same first world.
TEST(DailyLife, TheRecordingEndsAtTheFirstDeathAndVerifies) {
    DailyPlay daily;
    const StateWords firstWorld = RuleStateOf(*daily.play->game);
    daily.StandUntilCaught();
    const int lifeFrames = daily.lifeFrames;
    daily.play->Hold(Keys({&FrameKeys::restart}), 1);
    daily.play->Hold(Keys({&FrameKeys::right}), 40);

    const fs::path first = daily.replays.folder / "daily-2026-12-18.replay";
    const std::string line = daily.said.str();
    EXPECT_EQ(line.rfind("Today's caves (2026-12-18): 0 worlds won, at most ", 0), 0u) << line;
    EXPECT_NE(line.find(" of play; saved in " + first.string() + "\n"), std::string::npos) << line;
    EXPECT_EQ(daily.complaints.str(), "");

    const Replay life = Read(first);
    EXPECT_EQ(life.family, RandFamily::Glibc);
    EXPECT_EQ(life.seed, daily.caves.seed);
    EXPECT_EQ(life.daily, "2026-12-18");
    EXPECT_EQ(life.ticket, "");
    EXPECT_EQ(life.format, 3u);
    EXPECT_EQ(life.frames, static_cast<std::uint64_t>(lifeFrames));
    const Verdict verdict = VerifyReplay(life);
    EXPECT_EQ(verdict.status, 0) << verdict.line;
    EXPECT_NE(verdict.line.find(", 1 death,"), std::string::npos) << verdict.line;

    const Replay whole = daily.recording.recorder.Finished();
    EXPECT_GT(whole.frames, life.frames);
    EXPECT_EQ(whole.daily, "2026-12-18");
    EXPECT_EQ(VerifyReplay(whole).status, 0);

    // Today's caves again, from the options screen: the same first world, and a life that
    // ends when the window closes.
    daily.EnterTodaysCaves();
    StartAfresh(*daily.play->whole, daily.caves.seed);
    EXPECT_EQ(RuleStateOf(*daily.play->game), firstWorld);
    daily.play->Frames(30);
    daily.recording.SaveAtTheEnd();
    const Replay second = Read(daily.replays.folder / "daily-2026-12-18-2.replay");
    EXPECT_EQ(second.frames, 30u);
    EXPECT_EQ(VerifyReplay(second).status, 0);
}

// Chosen on the options screen, today's caves are asked for, and the screen says so while the
// game finds them.
TEST(DailyLife, TheOptionsScreenAsksForTodaysCaves) {
    OptionsScreen screen;
    screen.Open(Settings{});
    for (int row = 0; row < static_cast<int>(OptionsRow::TodaysCaves); ++row)
        screen.Navigate(OptionsScreen::Move::Down);
    screen.Navigate(OptionsScreen::Move::Choose);
    EXPECT_TRUE(screen.dailyWanted);
    EXPECT_TRUE(screen.open);
    EXPECT_EQ(screen.note, "Finding today's caves...");
}

}  // namespace
