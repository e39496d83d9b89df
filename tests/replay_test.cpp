#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/command_line.h"
#include "desktop/replay_session.h"
#include "platform/byte_stream.h"
#include "platform/c_rand.h"
#include "recordings/run_recording.h"
#include "support/listening_recorder.h"
#include "support/play_harness.h"
#include "ui/messages.h"
#include "world/random_draw.h"

namespace {

// A scripted play-through with its recording. The recorder listens before the game is made, so
// it hears the first world's numbers too, just as in the real game.
struct RecordedPlay {
    ListeningRecorder listening;
    PlayHarness play;

    explicit RecordedPlay(unsigned seed = 7) : listening(seed), play(seed) {
        play.io.ran = [this](const GameState& game, const FrameKeys& keys) {
            listening.recorder.Frame(game, keys);
        };
    }
    Replay Finished() const { return listening.recorder.Finished(); }
};

// R, and standing still until a crawler of the new world gets the character.
void StandUntilCaught(PlayHarness& play) {
    play.Hold(Keys({&FrameKeys::restart}), 1);
    for (int i = 0; i < 2000 && !play.game->player.dead; ++i)
        play.Frame();
    EXPECT_TRUE(play.game->player.dead) << play.Where();
}

// Title, a walk, the readme declined, sound off, a pause, then R until a world with crawlers
// and standing still until one of them gets the character, then R again.
Replay RecordADeathAndARestart(unsigned seed = 7) {
    RecordedPlay run(seed);
    PlayHarness& play = run.play;
    play.Frames(20);
    play.Hold(Keys({&FrameKeys::start}), 1);
    play.Hold(Keys({&FrameKeys::right}), 15);
    play.Hold(Keys({&FrameKeys::down, &FrameKeys::left}), 10);
    play.Frames(20);
    play.Hold(Keys({&FrameKeys::sound}), 1);
    play.Frames(20);
    play.Hold(Keys({&FrameKeys::pause}), 1);
    play.Frames(20);
    play.Hold(Keys({&FrameKeys::pause}), 1);
    play.Frames(20);
    StandUntilCaught(play);
    play.Frames(30);
    play.Hold(Keys({&FrameKeys::restart}), 1);
    play.Frames(30);
    return run.Finished();
}

std::string Bytes(const Replay& replay) { return EncodeReplay(replay); }

// The game's random numbers come from `source` while this lives, whatever fails.
struct DrawsFrom {
    explicit DrawsFrom(std::function<int()> source) { SetRandomSource(std::move(source)); }
    ~DrawsFrom() { SetRandomSource({}); }
    DrawsFrom(const DrawsFrom&) = delete;
    DrawsFrom& operator=(const DrawsFrom&) = delete;
};

TEST(ReplayVerify, ARecordedRunIsTheSameRunWhenPlayedBack) {
    const Replay replay = RecordADeathAndARestart();
    const ReplayRead read = DecodeReplay(EncodeReplay(replay));
    ASSERT_TRUE(read.replay) << read.error;
    const Verdict verdict = VerifyReplay(*read.replay);
    EXPECT_EQ(verdict.status, 0) << verdict.line;
    EXPECT_NE(verdict.line.find("375 frames, 0:12.4 of play, 2 levels started, 1 death"),
              std::string::npos)
        << verdict.line;
}

// Records are checked on a thread of their own while the game goes on drawing from rand() and
// recording what it draws: the check must neither reseed the game's generator nor be heard by
// the game's recording.
TEST(ReplayVerify, ARunCheckedOnAnotherThreadLeavesTheGamesDrawsAlone) {
    const Replay replay = RecordADeathAndARestart();
    SeedRandom(99);
    std::vector<int> expected(20);
    for (int& number : expected)
        number = std::rand();
    SeedRandom(99);
    std::vector<int> drawn;
    for (int i = 0; i < 10; ++i)
        drawn.push_back(std::rand());
    int heard = 0;
    SetDrawObserver([&heard](int, int) { ++heard; });
    int status = -1;
    std::thread([&replay, &status] { status = VerifyReplay(replay).status; }).join();
    SetDrawObserver({});
    for (int i = 0; i < 10; ++i)
        drawn.push_back(std::rand());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(heard, 0);
}

// A pause that came at once (the options screen, the focus leaving) is a key bit format 1 did
// not have: such a run is written as format 2, and every other run still as format 1.
TEST(ReplayFile, OnlyARunThatPausedAtOnceNeedsTheNewerFormat) {
    EXPECT_EQ(RecordADeathAndARestart().format, 1u);

    RecordedPlay run;
    PlayHarness& play = run.play;
    play.Frames(20);
    play.Hold(Keys({&FrameKeys::start}), 1);
    play.Hold(Keys({&FrameKeys::right}), 5);
    play.Hold(Keys({&FrameKeys::pauseAtOnce}), 1);  // the key clock far from run out
    ASSERT_TRUE(play.game->paused);
    play.Hold(Keys({&FrameKeys::right}), 5);
    const Replay replay = run.Finished();
    EXPECT_EQ(replay.format, 2u);
    const ReplayRead read = DecodeReplay(EncodeReplay(replay));
    ASSERT_TRUE(read.replay) << read.error;
    const Verdict verdict = VerifyReplay(*read.replay);
    EXPECT_EQ(verdict.status, 0) << verdict.line;

    // Played back without the bit, the run is not the same.
    Replay stripped = replay;
    std::vector<RecordedFrame> frames = FramesOf(stripped);
    for (RecordedFrame& frame : frames)
        frame.keyBits &= (1u << kFormat1KeyBits) - 1;
    SetFrames(stripped, frames);
    EXPECT_EQ(VerifyReplay(stripped).status, 1);
}

// One frame's keys changed: the check names the first checkpoint after it and what differs.
// A run played slower than full speed, or in the day's caves with or without a board's ticket,
// says so in format 3's fields; each field read back as written, and the run still the same.
TEST(ReplayFile, ASpeedADayAndATicketAreKeptInTheNewestFormat) {
    struct Case {
        int speed;
        const char* daily;
        const char* ticket;
        bool kept;
    };
    const Case cases[] = {
        {75, "", "", true},
        {50, "2026-12-18", "", true},
        {100, "2026-12-18", "t-Zq_09", true},
        {60, "", "", false},                     // no such speed
        {100, "2026-12-8", "", false},           // not a date
        {100, "2026-12-18", "a ticket", false},  // a space
        {100, "", "t-1", false},                 // a ticket without a day
        {100, "2026-12-18", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         false},  // too long
    };
    const Replay played = RecordADeathAndARestart();
    for (const Case& c : cases) {
        Replay replay = played;
        replay.speed = c.speed;
        replay.daily = c.daily;
        replay.ticket = c.ticket;
        replay.format = OldestFormatFor(replay, 0);
        EXPECT_EQ(replay.format, 3u);
        const ReplayRead read = DecodeReplay(EncodeReplay(replay));
        EXPECT_EQ(read.replay.has_value(), c.kept) << c.speed << " " << c.daily << " " << c.ticket;
        if (!read.replay) continue;
        EXPECT_EQ(read.replay->speed, c.speed);
        EXPECT_EQ(read.replay->daily, c.daily);
        EXPECT_EQ(read.replay->ticket, c.ticket);
        EXPECT_EQ(VerifyReplay(*read.replay).status, 0);
    }
}

TEST(ReplayVerify, AChangedKeyIsFoundWithinASecondAndNamed) {
    const Replay recorded = RecordADeathAndARestart();
    const struct {
        std::size_t frame;  // counted from 0
        FrameKey key;
        const char* says;
    } kChanges[] = {
        {200, &FrameKeys::up, "character at ("},
        // On the heart from the start (this seed), the character stands: a key adds velocity.
        {80, &FrameKeys::up, "character's velocity ("},
    };
    for (const auto& change : kChanges) {
        Replay replay = recorded;
        std::vector<RecordedFrame> frames = FramesOf(replay);
        ASSERT_GT(frames.size(), change.frame);
        FrameKeys keys = KeysOf(frames[change.frame].keyBits);
        keys.*change.key = true;
        frames[change.frame].keyBits = KeyBits(keys);
        SetFrames(replay, frames);
        const Verdict verdict = VerifyReplay(*DecodeReplay(EncodeReplay(replay)).replay);
        EXPECT_EQ(verdict.status, 1) << verdict.line;
        const std::uint64_t found = (change.frame / kCheckpointFrames + 1) * kCheckpointFrames;
        EXPECT_NE(verdict.line.find("differs at frame " + FrameNumber(found) + " ("),
                  std::string::npos)
            << verdict.line;
        EXPECT_NE(verdict.line.find(change.says), std::string::npos) << verdict.line;
    }
}

// What differs is named in the game's words, the first thing in the state's order.
TEST(ReplayVerify, NamesWhatDiffersInTheGamesWords) {
    PlayHarness play(5);
    play.Hold(Keys({&FrameKeys::start}), 1);
    play.Frames(20);
    play.Hold(Keys({&FrameKeys::restart}), 1);  // a world with crawlers
    GameState& game = *play.game;
    ASSERT_GE(game.enemyCount, 2);
    const StateWords recorded = RuleStateOf(game);
    const struct {
        std::function<void(GameState&)> change;
        std::string says;
    } kChanges[] = {
        {[](GameState& g) { g.screen = ScreenState::Readme; },
         "screen readme, recording says playing"},
        {[](GameState& g) { g.hud.coins += 3; }, "coins 3, recording says 0"},
        {[](GameState& g) { g.hud.hearts[3] = 1; }, "hearts Meadow, recording says none"},
        {[](GameState& g) { g.enemies[1].x += 2; },
         "enemy 1 at (" + std::to_string(static_cast<int>(game.enemies[1].x) + 2)},
        {[](GameState& g) { g.enemies[0].active = false; }, ", sitting out, recording says facing"},
        {[](GameState& g) { g.world.tiles[0][0].alpha ^= 1; }, "cave "},
    };
    for (const auto& c : kChanges) {
        PlayHarness changed(5);
        changed.Hold(Keys({&FrameKeys::start}), 1);
        changed.Frames(20);
        changed.Hold(Keys({&FrameKeys::restart}), 1);
        c.change(*changed.game);
        const std::string difference = FirstDifference(RuleStateOf(*changed.game), recorded);
        EXPECT_NE(difference.find(c.says), std::string::npos) << difference;
    }
    EXPECT_EQ(FirstDifference(recorded, recorded), "");
}

// The game's value comes first and the recording's second, for either coordinate and either
// way round; and two clocks that a tenth of a second cannot tell apart are told in thousandths,
// or millionths.
TEST(ReplayVerify, TheVerdictSaysWhichValueIsTheRecordings) {
    PlayHarness play(5);
    play.Hold(Keys({&FrameKeys::start}), 1);
    const StateWords state = RuleStateOf(*play.game);
    const float x = play.game->player.x, y = play.game->player.y;
    const auto at = [](float px, float py) {
        return "(" + std::to_string(static_cast<int>(px)) + ", " +
               std::to_string(static_cast<int>(py)) + ")";
    };
    const struct {
        float dx, dy;
        bool inTheGame;  // moved in the game, or in the recording
    } kMoves[] = {{2, 0, true}, {2, 0, false}, {0, 2, true}, {0, 2, false}};
    for (const auto& move : kMoves) {
        PlayHarness moved(5);
        moved.Hold(Keys({&FrameKeys::start}), 1);
        moved.game->player.x += move.dx;
        moved.game->player.y += move.dy;
        const StateWords changed = RuleStateOf(*moved.game);
        const std::string there = at(x + move.dx, y + move.dy), here = at(x, y);
        EXPECT_EQ(
            move.inTheGame ? FirstDifference(changed, state) : FirstDifference(state, changed),
            "character at " + (move.inTheGame ? there : here) + ", recording says " +
                (move.inTheGame ? here : there));
    }

    const struct {
        std::int64_t game, recording;
        const char* says;
    } kClocks[] = {
        {1900000, 2000000, "key clock started at 0:01.9, recording says started at 0:02.0"},
        {1912000, 1952000, "key clock started at 0:01.912, recording says started at 0:01.952"},
        {1912000, 1912001,
         "key clock started at 0:01.912000, recording says started at 0:01.912001"},
    };
    for (const auto& clock : kClocks) {
        GameState& game = *play.game;
        game.inputClock.start = sf::microseconds(clock.game);
        const StateWords now = RuleStateOf(game);
        game.inputClock.start = sf::microseconds(clock.recording);
        EXPECT_EQ(FirstDifference(now, RuleStateOf(game)), clock.says);
    }

    // A value no text of its own tells apart from another is shown with its word as well: the
    // second word says whether the game is paused, and any word but 0 reads as yes.
    StateWords game = RuleStateOf(*play.game), recording = game;
    game[1] = 2;
    recording[1] = 1;
    EXPECT_EQ(FirstDifference(game, recording), "paused yes (2), recording says yes (1)");
}

// The summary counts what the run did: each shipped recording, played back, says it.
TEST(ReplayVerify, TheSummaryCountsTheRun) {
    const struct {
        const char* file;
        const char* summary;
    } kRuns[] = {
        {"death-and-restart",
         "247 frames, 0:08.1 of play, 2 levels started, 1 death, 0 hearts, 0 coins at the end"},
        {"win-and-next-level",
         "794 frames, 0:26.4 of play, 1 level started, 0 deaths, 1 heart, 18 coins at the end"},
        {"eight-hearts",
         "9 145 frames, 5:04.7 of play, 32 levels started, 1 death, 13 hearts, 12 coins at the "
         "end"},
    };
    for (const auto& run : kRuns) {
        const ReplayRead read = ReadReplayFile(std::filesystem::path("tests/replays") /
                                               (std::string(run.file) + ".replay"));
        ASSERT_TRUE(read.replay) << run.file << ": " << read.error;
        const Verdict verdict = VerifyReplay(*read.replay);
        EXPECT_EQ(verdict.status, 0) << run.file;
        EXPECT_EQ(verdict.line, std::string("the same run: ") + run.summary);
    }
}

TEST(ReplayVerify, FramesAndPlayTimeAreWrittenForPeople) {
    EXPECT_EQ(FrameNumber(7), "7");
    EXPECT_EQ(FrameNumber(4512), "4 512");
    EXPECT_EQ(FrameNumber(1234567), "1 234 567");
    EXPECT_EQ(PlayTime(sf::milliseconds(150400)), "2:30.4");
    EXPECT_EQ(PlayTime(sf::milliseconds(3599999)), "59:59.9");
}

// A file cut anywhere, or with any byte changed, is refused with a reason and nothing else.
TEST(ReplayFile, EveryCutAndEveryChangedByteIsRefused) {
    RecordedPlay run;
    run.play.Hold(Keys({&FrameKeys::start}), 1);
    run.play.Hold(Keys({&FrameKeys::left}), 40);
    const std::string bytes = Bytes(run.Finished());
    ASSERT_TRUE(DecodeReplay(bytes).replay);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_FALSE(DecodeReplay(bytes.substr(0, length)).error.empty()) << "cut at " << length;
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x24);
        EXPECT_FALSE(DecodeReplay(changed).error.empty()) << "byte " << at;
    }
}

// A recording that runs out of random numbers while the game still wants some is named as
// such: the coins' search for an open tile must end. Without even the first world's numbers it
// belongs to no run at all.
TEST(ReplayVerify, ARunOutOfRandomNumbersIsNamedNotWaitedOn) {
    RecordedPlay run(5);
    run.play.Hold(Keys({&FrameKeys::start}), 1);
    run.play.Frames(20);
    run.play.Hold(Keys({&FrameKeys::restart}), 1);  // frame 22 carves the next world
    run.play.Frames(3);
    Replay replay = run.Finished();
    ByteReader draws(replay.drawBytes);
    const std::uint64_t op = draws.Varint();
    ASSERT_TRUE(draws.AtEnd() && op % kDrawOps == kPredicted) << "one run of foreseen numbers";
    ByteWriter shorter;
    shorter.Varint(op - kDrawOps);  // the last number left out
    replay.drawBytes = shorter.bytes;
    Verdict verdict = VerifyReplay(*DecodeReplay(Bytes(replay)).replay);
    EXPECT_EQ(verdict.status, 1);
    EXPECT_EQ(verdict.line,
              "differs at frame 22 (0:00.6): the game drew more random numbers than the recording "
              "holds");

    for (std::uint64_t frames : {0, 3}) {
        RecordedPlay early;
        early.play.Frames(static_cast<int>(frames));
        Replay bare = early.Finished();
        bare.drawBytes.clear();
        const ReplayRead read = DecodeReplay(Bytes(bare));
        ASSERT_TRUE(read.replay) << read.error;
        verdict = VerifyReplay(*read.replay);
        EXPECT_EQ(verdict.status, 2) << frames << " frames";
        EXPECT_EQ(verdict.line, "damaged (its random numbers end before its first frame)");
        EXPECT_EQ(WhyNoFirstWorld(*read.replay), verdict.line);
    }
}

// A run is watched only when --verify could play it: a file without even the first world's
// random numbers is refused as it is read, with the line --verify says, before any window.
TEST(ReplayWatch, ARunWithoutItsFirstWorldIsRefusedBeforeItIsWatched) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tovalinn-watch-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const Replay whole = RecordADeathAndARestart();
    Replay bare = whole;
    bare.drawBytes.clear();
    const struct {
        const char* name;
        std::string bytes;
        std::string error;
    } kFiles[] = {
        {"whole.replay", Bytes(whole), ""},
        {"bare.replay", Bytes(bare), "damaged (its random numbers end before its first frame)"},
        {"cut.replay", Bytes(whole).substr(0, 100),
         "damaged or cut short (its check sum does not match)"},
    };
    for (const auto& file : kFiles) {
        const std::filesystem::path path = folder / file.name;
        std::ofstream(path, std::ios::binary) << file.bytes;
        const ReplayRead read = ReadRunToWatch(path);
        EXPECT_EQ(read.error, file.error) << file.name;
        EXPECT_EQ(read.replay.has_value(), file.error.empty()) << file.name;
        // --verify refuses the same files, with the same words.
        std::ostringstream out, err;
        EXPECT_EQ(VerifyReplayFile(path, out, err), file.error.empty() ? 0 : 2) << file.name;
        const std::string said = err.str();
        EXPECT_TRUE(file.error.empty()
                        ? said.empty()
                        : said.size() > file.error.size() &&
                              said.compare(said.size() - file.error.size() - 1, std::string::npos,
                                           file.error + "\n") == 0)
            << said;
    }
    std::filesystem::remove_all(folder);
}

// Numbers the game never drew are a difference too, however they are kept: one more in the
// last entry, or whole entries after it of any kind. A recording holds the run's draws and no
// more.
TEST(ReplayVerify, NumbersTheGameNeverDrewAreADifference) {
    const struct {
        const char* what;
        bool knownGenerator;               // the run's numbers foreseen, or written out one by one
        bool oneMoreInTheLast;             // the last entry counts one number more
        std::vector<std::uint64_t> after;  // varints written after the last entry
    } kCases[] = {
        {"one more foreseen in the last entry", true, true, {}},
        {"an entry of foreseen numbers", true, false, {1 * kDrawOps + kPredicted}},
        {"an entry of numbers written out", true, false, {2 * kDrawOps + kLiteral, 17, 3}},
        {"skipped numbers, then a foreseen one",
         true,
         false,
         {2 * kDrawOps + kSkipped, 1 * kDrawOps + kPredicted}},
        {"skipped numbers alone", true, false, {3 * kDrawOps + kSkipped}},
        {"an entry written out after numbers written out",
         false,
         false,
         {1 * kDrawOps + kLiteral, 5}},
    };
    for (const auto& c : kCases) {
        Replay replay;
        if (c.knownGenerator) {
            replay = RecordedPlay(5).Finished();
        } else {
            // Numbers no known library gives from this seed.
            RandReplica source(RandFamily::Glibc, 5);
            const DrawsFrom unknown([&source] { return source.Next() ^ 0x5a5a; });
            replay = RecordedPlay(5).Finished();
        }
        ASSERT_EQ(VerifyReplay(replay).status, 0) << c.what << ": " << VerifyReplay(replay).line;
        ByteReader draws(replay.drawBytes);
        const std::uint64_t op = draws.Varint();
        ASSERT_EQ(op % kDrawOps, c.knownGenerator ? kPredicted : kLiteral) << c.what;
        if (c.oneMoreInTheLast) {
            ASSERT_TRUE(draws.AtEnd()) << "one run of foreseen numbers";
            ByteWriter longer;
            longer.Varint(op + kDrawOps);
            replay.drawBytes = longer.bytes;
        }
        ByteWriter after;
        for (std::uint64_t varint : c.after)
            after.Varint(varint);
        replay.drawBytes.insert(replay.drawBytes.end(), after.bytes.begin(), after.bytes.end());
        const ReplayRead read = DecodeReplay(Bytes(replay));
        ASSERT_TRUE(read.replay) << c.what << ": " << read.error;
        const Verdict verdict = VerifyReplay(*read.replay);
        EXPECT_EQ(verdict.status, 1) << c.what;
        EXPECT_EQ(
            verdict.line,
            "differs at frame 0 (0:00.0): the recording holds random numbers the game never drew")
            << c.what;
    }
}

// 1 and 2 change the screen in the very frame they are pressed: pressed on a frame whose state
// is kept (a checkpoint, or the last), the state kept is the screen they led to.
TEST(ReplayVerify, AScreenKeyOnAKeptFrameIsInItsState) {
    for (const bool readme : {false, true}) {
        RecordedPlay run(5);
        run.play.Frames(kCheckpointFrames - 1);
        run.play.Hold(Keys({readme ? &FrameKeys::readme : &FrameKeys::start}), 1);
        run.play.Frames(kCheckpointFrames - 1);
        run.play.Hold(Keys({&FrameKeys::readme}), 1);  // on the last frame (and a checkpoint)
        const Replay replay = run.Finished();
        ASSERT_EQ(replay.frames, 2u * kCheckpointFrames);
        EXPECT_EQ(VerifyReplay(replay).status, 0) << VerifyReplay(replay).line;

        // The same keys a frame late: the screens kept no longer come about.
        Replay late = replay;
        std::vector<RecordedFrame> frames = FramesOf(late);
        std::swap(frames[kCheckpointFrames - 1].keyBits, frames[kCheckpointFrames].keyBits);
        SetFrames(late, frames);
        const Verdict verdict = VerifyReplay(late);
        EXPECT_EQ(verdict.status, 1);
        EXPECT_EQ(verdict.line, "differs at frame 30 (0:00.9): screen title, recording says " +
                                    std::string(readme ? "readme" : "playing"));
        // Left off the last frame, 2 no longer opens the readme... when the title is still up.
        if (readme) continue;
        frames = FramesOf(replay);
        frames.back().keyBits = 0;
        Replay unpressed = replay;
        SetFrames(unpressed, frames);
        EXPECT_EQ(VerifyReplay(unpressed).status, 0) << "2 does nothing while playing";
    }
}

// Behind a right check sum a file may still say anything: frames begun ages late, before the
// start or before the frame ahead of them are damage, found as the file is read, and never
// wind the game's clocks past their ends or back.
TEST(ReplayFile, FramesAtMomentsNoRunReachesAreDamage) {
    constexpr std::int64_t kFarthest = (std::int64_t{1} << 62) - 1;  // as far as a frame can say
    const struct {
        std::vector<std::int64_t> late;  // each frame's lateness, from the usual 1/30 s
        const char* says;
    } kCases[] = {
        {{kFarthest, kFarthest}, "damaged (a frame begins later than any run lasts)"},
        {{0, kFarthest}, "damaged (a frame begins later than any run lasts)"},
        {{-kFarthest, -kFarthest}, "damaged (a frame begins before the one ahead of it)"},
        {{kFarthest, -kFarthest}, "damaged (a frame begins later than any run lasts)"},
        {{-33334}, "damaged (a frame begins before the one ahead of it)"},  // before the start
        {{0, 0, -33334}, "damaged (a frame begins before the one ahead of it)"},
    };
    for (const auto& c : kCases) {
        Replay replay = RecordedPlay().Finished();
        ByteWriter frames;
        for (std::size_t frame = 0; frame < c.late.size(); ++frame) {
            frames.Varint(ZigZag(c.late[frame]) << 1 | (frame == 0 ? 1 : 0));
            if (frame == 0) frames.Varint(0);  // no key held
        }
        replay.frames = c.late.size();
        replay.frameBytes = frames.bytes;
        const ReplayRead read = DecodeReplay(Bytes(replay));
        EXPECT_EQ(read.error, c.says) << c.late[0] << ", " << c.late[1];
        EXPECT_FALSE(read.replay);
    }
    // A frame may begin at the very moment of the one before, and the first at the start.
    Replay replay = RecordedPlay().Finished();
    SetFrames(replay, {{0, 0}, {0, 0}, {33333, 0}});
    replay.last.clear();
    EXPECT_TRUE(DecodeReplay(Bytes(replay)).replay);
}

// F9 may come before the first frame has ended: such a run holds only the first world.
TEST(ReplayVerify, ARunSavedBeforeItsFirstFrameEndedIsTheSameRun) {
    const Verdict verdict = VerifyReplay(*DecodeReplay(Bytes(RecordedPlay(3).Finished())).replay);
    EXPECT_EQ(verdict.status, 0) << verdict.line;
}

TEST(ReplayFile, ANewerFormatIsRefusedByName) {
    Replay replay = RecordedPlay().Finished();
    replay.format = kReplayFormat + 1;
    const ReplayRead read = DecodeReplay(EncodeReplay(replay));
    EXPECT_FALSE(read.replay);
    EXPECT_EQ(read.error, "made by a newer Tovalinn (replay format " +
                              std::to_string(kReplayFormat + 1) + "; this one plays up to " +
                              std::to_string(kReplayFormat) + ")");
}

TEST(ReplayFile, VerifyingSaysOneLineAndExitsTwoForWhatIsNoRun) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tovalinn-replay";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "not-a-run.replay";
    std::ofstream(path) << "Tovalinn replay\nthis is not one\n";
    std::ostringstream out, err;
    EXPECT_EQ(VerifyReplayFile(path, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "tovalinn: " + path.string() +
                             ": damaged or cut short (its check sum does not match)\n");
    std::filesystem::remove_all(folder);
}

// Watching: the run's own keys steer, not the keyboard; Right doubles the pace (one picture
// for two frames); Space pauses; and the run ends exactly as it was recorded.
TEST(ReplayWatch, PlaysTheRunAtItsChosenPaceAndEndsAsItEnded) {
    const Replay replay = RecordADeathAndARestart();
    Playback playback(replay);
    const DrawsFrom recorded([&playback] { return playback.NextDraw(); });
    PlayHarness play(replay.seed);
    play.held = Keys({&FrameKeys::left});  // on the keyboard, and never heard

    // Right at frame 10; Space at frame 40, and again when the game next looks for events.
    std::vector<std::uint64_t> pressedAt;
    int looksAt40 = 0;  // times all events were taken during frame 40
    const auto press = [&](sf::Keyboard::Key key) {
        play.pendingEvents.push_back(KeyPressEvent(key));
        pressedAt.push_back(playback.frame);
    };
    const auto ask = play.io.nextEvent;
    play.io.nextEvent = [&]() -> std::optional<sf::Event> {
        if (play.pendingEvents.empty()) {
            const std::size_t pressed = pressedAt.size();
            if (playback.frame == 10 && pressed == 0) press(sf::Keyboard::Key::Right);
            if (playback.frame == 40 && pressed == 1) press(sf::Keyboard::Key::Space);
            if (playback.frame == 40 && pressed == 2 && looksAt40 == 1) {
                press(sf::Keyboard::Key::Space);
            }
            if (playback.frame == replay.frames && !play.game->quit) {
                play.pendingEvents.push_back(CloseRequest());
            }
        }
        std::optional<sf::Event> event = ask();
        if (!event && playback.frame == 40) ++looksAt40;
        return event;
    };
    WatchReplay(*play.whole, play.io, playback);

    EXPECT_EQ(playback.frame, replay.frames);
    EXPECT_EQ(FirstDifference(RuleStateOf(*play.game), replay.last), "");
    EXPECT_EQ(pressedAt, (std::vector<std::uint64_t>{10, 40, 40})) << "a frame ran while paused";
    const double shown = static_cast<double>(play.presented) / static_cast<double>(replay.frames);
    EXPECT_GT(shown, 0.5);
    EXPECT_LT(shown, 0.55);
}

// Paused, and once the run is over, the picture of the frame played last stays on the screen:
// drawn again and shown at the game's pace, so that F10 and F11 still act on it, and the same
// to the pixel: the title included when that frame was the one that left it, and the death
// told at the end.
TEST(ReplayWatch, PausedOrEndedTheLastPictureStaysShownAsItWas) {
    RecordedPlay run;
    run.play.Frames(10);
    run.play.Hold(Keys({&FrameKeys::start}), 1);  // frame 11 leaves the title, showing it once
    run.play.Hold(Keys({&FrameKeys::right}), 10);
    StandUntilCaught(run.play);
    run.play.Wait(kMessageDelaySeconds);
    run.play.Frame();
    const Replay replay = run.Finished();
    constexpr std::uint64_t kPausedAt = 11;
    constexpr int kStillRounds = 3;

    Playback playback(replay);
    const DrawsFrom recorded([&playback] { return playback.NextDraw(); });
    PlayHarness play(replay.seed);
    const auto shownPixels = [&play] {
        const sf::Image shown = play.Shown();
        const std::uint8_t* pixels = shown.getPixelsPtr();
        return std::vector<std::uint8_t>(pixels,
                                         pixels + 4 * shown.getSize().x * shown.getSize().y);
    };
    std::map<std::uint64_t, std::vector<std::uint8_t>> played;  // each frame's picture, shown
    std::map<std::uint64_t, int> stills;  // pictures shown again, by the frame shown
    play.io.present = [&, show = play.io.present] {
        show();
        const auto [picture, first] = played.try_emplace(playback.frame, shownPixels());
        if (first) return;
        ++stills[playback.frame];
        EXPECT_TRUE(shownPixels() == picture->second) << "frame " << playback.frame << " changed";
    };
    // Space as frame 11 runs, and again after a few rounds of waiting; a close request a few
    // rounds after the end. Each round looks for events until it finds none.
    int quietAtPause = 0, quietAtEnd = 0;
    const auto ask = play.io.nextEvent;
    play.io.nextEvent = [&]() -> std::optional<sf::Event> {
        if (std::optional<sf::Event> event = ask()) return event;
        if (playback.frame == kPausedAt) {
            ++quietAtPause;
            if (quietAtPause == 1 || quietAtPause == kStillRounds + 2) {
                return KeyPressEvent(sf::Keyboard::Key::Space);
            }
        }
        if (playback.frame == replay.frames && ++quietAtEnd == kStillRounds + 1) {
            return CloseRequest();
        }
        return std::nullopt;
    };
    WatchReplay(*play.whole, play.io, playback);

    EXPECT_EQ(playback.frame, replay.frames);
    EXPECT_GE(stills[kPausedAt], kStillRounds - 1) << "nothing shown while paused";
    EXPECT_GE(stills[replay.frames], kStillRounds - 1) << "nothing shown once ended";
}

// Watching: Right doubles the pace up to eight times, Left halves it back down to one and no
// further; and one picture is shown for every `speed` frames played.
TEST(ReplayWatch, RightAndLeftChangeThePaceWithinItsBounds) {
    const Replay replay = RecordADeathAndARestart();
    Playback playback(replay);
    const DrawsFrom recorded([&playback] { return playback.NextDraw(); });
    PlayHarness play(replay.seed);
    // At these frames, these presses; then the pictures shown until the next are counted.
    const struct {
        std::uint64_t frame;
        std::vector<sf::Keyboard::Key> keys;
        int speed;
    } kSteps[] = {
        {0, {}, 1},
        {40, {sf::Keyboard::Key::Right, sf::Keyboard::Key::Right}, 4},
        {120, {sf::Keyboard::Key::Right, sf::Keyboard::Key::Right}, 8},  // and no further
        {200, {sf::Keyboard::Key::Left, sf::Keyboard::Key::Left, sf::Keyboard::Key::Left}, 1},
        {280, {sf::Keyboard::Key::Left}, 1},  // and no slower
        {360, {}, 1},
    };
    std::size_t step = 0;
    std::map<std::size_t, long> shown;
    const auto show = play.io.present;
    play.io.present = [&] {
        show();
        ++shown[step - 1];
    };
    const auto ask = play.io.nextEvent;
    play.io.nextEvent = [&]() -> std::optional<sf::Event> {
        if (step < std::size(kSteps) && playback.frame >= kSteps[step].frame) {
            for (sf::Keyboard::Key key : kSteps[step].keys)
                play.pendingEvents.push_back(KeyPressEvent(key));
            ++step;
        }
        if (playback.frame == replay.frames && !play.game->quit) {
            play.pendingEvents.push_back(CloseRequest());
        }
        return ask();
    };
    WatchReplay(*play.whole, play.io, playback);
    ASSERT_EQ(playback.frame, replay.frames);
    for (std::size_t i = 0; i + 1 < std::size(kSteps); ++i) {
        const double frames = static_cast<double>(kSteps[i + 1].frame - kSteps[i].frame);
        EXPECT_NEAR(static_cast<double>(shown[i]), frames / kSteps[i].speed, 1.0)
            << "from frame " << kSteps[i].frame;
    }
}

// Watching, one press at a time: Right doubles the pace, x2, x4, x8 and no faster; Left halves
// it, x4, x2, x1 and no slower; and Right speeds it up again from there. The pace after each
// press is told by the frames of the run between the last two pictures shown before the next.
TEST(ReplayWatch, EachPressOfRightOrLeftMovesThePaceOneStep) {
    using Key = sf::Keyboard::Key;
    const struct {
        Key press;
        int pace;  // frames of the run for each picture shown, afterwards
    } kPresses[] = {
        {Key::Right, 2}, {Key::Right, 4}, {Key::Right, 8}, {Key::Right, 8}, {Key::Left, 4},
        {Key::Left, 2},  {Key::Left, 1},  {Key::Left, 1},  {Key::Right, 2}, {Key::Right, 4},
    };
    constexpr std::uint64_t kFramesAPress = 24;  // three pictures at the slowest pace
    const Replay replay = RecordADeathAndARestart();
    ASSERT_GT(replay.frames, kFramesAPress * (std::size(kPresses) + 1));
    RunToWatch watching(replay);
    const Playback& playback = watching.playback;
    PlayHarness play(replay.seed);

    // The frames whose pictures were shown, before the first press and after each.
    std::size_t pressed = 0;
    std::vector<std::vector<std::uint64_t>> shownAt(std::size(kPresses) + 1);
    const auto show = play.io.present;
    play.io.present = [&] {
        show();
        std::vector<std::uint64_t>& at = shownAt[pressed];
        if (at.empty() || at.back() != playback.frame) at.push_back(playback.frame);
    };
    const auto ask = play.io.nextEvent;
    play.io.nextEvent = [&]() -> std::optional<sf::Event> {
        if (pressed < std::size(kPresses) && playback.frame >= (pressed + 1) * kFramesAPress) {
            play.pendingEvents.push_back(KeyPressEvent(kPresses[pressed].press));
            ++pressed;
        }
        if (playback.frame == replay.frames && !play.game->quit) {
            play.pendingEvents.push_back(CloseRequest());
        }
        return ask();
    };
    WatchReplay(*play.whole, play.io, watching.playback);
    ASSERT_EQ(playback.frame, replay.frames);

    const auto pace = [&shownAt](std::size_t since) {
        const std::vector<std::uint64_t>& at = shownAt[since];
        return at.size() < 2 ? 0 : static_cast<int>(at[at.size() - 1] - at[at.size() - 2]);
    };
    EXPECT_EQ(pace(0), 1) << "before any press";
    for (std::size_t i = 0; i < std::size(kPresses); ++i) {
        EXPECT_EQ(pace(i + 1), kPresses[i].pace)
            << "press " << i + 1 << ", " << (kPresses[i].press == Key::Right ? "Right" : "Left");
    }
}

// A watched run steers itself from the recording alone: in a window without the focus, and
// with its clocks read from the recorded moments, never from the machine's.
TEST(ReplayWatch, TheRunAloneSteersItInOrOutOfFocus) {
    const Replay replay = RecordADeathAndARestart();
    for (const bool focused : {true, false}) {
        Playback playback(replay);
        const DrawsFrom recorded([&playback] { return playback.NextDraw(); });
        StartOptions options;  // as the game starts a watched run, without a window
        options.openWindow = false;
        Game game(WatchOptions(replay, options));
        sf::RenderTexture screen;
        SizeRenderTexture(screen, kWindowWidth, kWindowHeight);
        FrameIo io;
        io.readKeys = [] { return Keys({&FrameKeys::left}); };
        io.hasFocus = [focused] { return focused; };
        io.target = [&screen]() -> sf::RenderTarget& { return screen; };
        io.present = [] {};
        bool closing = false;  // asked once, when the run has ended
        io.nextEvent = [&]() -> std::optional<sf::Event> {
            if (playback.frame < replay.frames || closing) return std::nullopt;
            closing = true;
            return CloseRequest();
        };
        WatchReplay(game, io, playback);
        EXPECT_EQ(playback.frame, replay.frames);
        EXPECT_EQ(FirstDifference(RuleStateOf(game.state), replay.last), "")
            << "focused: " << focused;
    }
}

// ---- Random numbers from any C library

TEST(ReplayRandom, TheReplicasGiveWhatTheirLibrariesGive) {
    // Microsoft's rand() after srand(1), as its documentation's examples print it.
    RandReplica msvcrt(RandFamily::Msvcrt, 1);
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}) {
        EXPECT_EQ(msvcrt.Next(), expected);
    }
#ifdef __GLIBC__
    for (unsigned seed : {0u, 1u, 1781568000u, 2147483648u, 4294967295u}) {
        std::srand(seed);
        RandReplica glibc(RandFamily::Glibc, seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(glibc.Next(), std::rand()) << "seed " << seed << ", number " << i;
    }
#endif
}

// What a recording's random numbers say, entry by entry: each kind and its counts.
std::map<std::uint64_t, std::vector<std::uint64_t>> DrawEntries(const Replay& replay) {
    std::map<std::uint64_t, std::vector<std::uint64_t>> entries;
    ByteReader in(replay.drawBytes);
    while (!in.AtEnd() && !in.failed) {
        const std::uint64_t op = in.Varint();
        entries[op % kDrawOps].push_back(op / kDrawOps);
        if (op % kDrawOps == kLiteral) {
            for (std::uint64_t i = 0; i < op / kDrawOps; ++i)
                (void)in.Varint();
        }
    }
    return entries;
}

// Whatever generator made the run, and whatever else drew from it in between (a single number
// or several), the run plays back from the recording alone, in the window as with --verify.
TEST(ReplayRandom, ARunPlaysBackWhicheverGeneratorMadeIt) {
    constexpr unsigned kSeed = 99;
    const struct {
        const char* name;
        RandFamily family;
        int skipEvery;  // other code takes numbers now and then
        int skipCount;  // this many
        bool literal;   // and whether the numbers are written out
    } kGenerators[] = {
        {"GNU", RandFamily::Glibc, 0, 0, false},
        {"Microsoft", RandFamily::Msvcrt, 0, 0, false},
        {"Microsoft, with other code drawing too", RandFamily::Msvcrt, 500, 3, false},
        {"GNU, with other code drawing one number", RandFamily::Glibc, 1000, 1, false},
        {"unknown", RandFamily::Unknown, 0, 0, true},
    };
    for (const auto& generator : kGenerators) {
        RandReplica source(
            generator.family == RandFamily::Unknown ? RandFamily::Msvcrt : generator.family, kSeed);
        int drawn = 0;
        const DrawsFrom generated([&] {
            if (generator.skipEvery > 0 && ++drawn % generator.skipEvery == 0) {
                for (int i = 0; i < generator.skipCount; ++i)
                    (void)source.Next();
            }
            // An unknown generator: numbers no known library gives from this seed.
            return generator.family == RandFamily::Unknown ? source.Next() ^ 0x5a5a : source.Next();
        });
        Replay replay;
        {
            RecordedPlay run(kSeed);
            run.play.Hold(Keys({&FrameKeys::start}), 1);
            for (int level = 0; level < 3; ++level) {
                run.play.Frames(20);
                run.play.Hold(Keys({&FrameKeys::restart}), 1);
            }
            replay = run.Finished();
        }
        EXPECT_EQ(replay.family, generator.family) << generator.name;
        // Each time other code drew, one entry skips what it took.
        auto entries = DrawEntries(replay);
        EXPECT_EQ(entries[kSkipped].size(),
                  generator.skipEvery > 0 ? drawn / generator.skipEvery : 0)
            << generator.name;
        for (std::uint64_t skipped : entries[kSkipped])
            EXPECT_EQ(skipped, static_cast<std::uint64_t>(generator.skipCount)) << generator.name;
        EXPECT_EQ(entries[kLiteral].empty(), !generator.literal) << generator.name;
        const Verdict verdict = VerifyReplay(*DecodeReplay(EncodeReplay(replay)).replay);
        EXPECT_EQ(verdict.status, 0) << generator.name << ": " << verdict.line;

        Playback playback(replay);
        const DrawsFrom recorded([&playback] { return playback.NextDraw(); });
        PlayHarness play(replay.seed);
        const auto ask = play.io.nextEvent;
        play.io.nextEvent = [&]() -> std::optional<sf::Event> {
            if (playback.frame == replay.frames && !play.game->quit) {
                play.pendingEvents.push_back(CloseRequest());
            }
            return ask();
        };
        WatchReplay(*play.whole, play.io, playback);
        EXPECT_FALSE(playback.drawsRanOut) << generator.name;
        EXPECT_EQ(FirstDifference(RuleStateOf(*play.game), replay.last), "") << generator.name;
    }
}

// Watching takes every random number from the recording, as --verify does, never from this
// machine's rand() seeded with the run's seed: a run made by the Windows build (Microsoft's
// generator), one during which other code took numbers and one from an unknown generator
// show the caves that were played, and end in the state the recording kept.
TEST(ReplayRandom, AWatchedRunShowsTheCavesThatWerePlayed) {
    for (const char* name : {"windows-build", "other-code-drawing", "unknown-generator"}) {
        const ReplayRead read = ReadRunToWatch(std::filesystem::path("tests/replays") /
                                               (std::string(name) + ".replay"));
        ASSERT_TRUE(read.replay) << name << ": " << read.error;
        const Replay& replay = *read.replay;
        ASSERT_EQ(VerifyReplay(replay).status, 0) << name;

        RunToWatch watching(replay);
        const Playback& playback = watching.playback;
        StartOptions options;  // as --replay starts the game, without the window
        options.openWindow = false;
        Game game(WatchOptions(replay, options));
        sf::RenderTexture screen;
        SizeRenderTexture(screen, kWindowWidth, kWindowHeight);
        FrameIo io;
        io.readKeys = [] { return FrameKeys{}; };
        io.hasFocus = [] { return true; };
        io.target = [&screen]() -> sf::RenderTarget& { return screen; };
        io.present = [] {};
        // Each second of the run as the recording kept it, and the first that went otherwise.
        std::string otherwise;
        io.ran = [&](const GameState& played, const FrameKeys&) {
            if (!playback.hasCheckpoint || !otherwise.empty()) return;
            const std::string difference =
                FirstDifference(RuleStateOf(played), playback.checkpoint);
            if (!difference.empty())
                otherwise = "frame " + FrameNumber(playback.frame) + ": " + difference;
        };
        bool closing = false;
        io.nextEvent = [&]() -> std::optional<sf::Event> {
            if (playback.frame < replay.frames || closing) return std::nullopt;
            closing = true;
            return CloseRequest();
        };
        WatchReplay(game, io, watching.playback);
        EXPECT_EQ(playback.frame, replay.frames) << name;
        EXPECT_EQ(otherwise, "") << name;
        EXPECT_EQ(FirstDifference(RuleStateOf(game.state), replay.last), "") << name;
        EXPECT_FALSE(playback.drawsRanOut || playback.DrawsLeft())
            << name << ": other numbers drawn";
    }
}

// The recordings the suite keeps hold every kind of random entry there is, from both known
// generators and an unknown one, and each plays back (the suite verifies each with the real
// program too).
TEST(ReplayRandom, TheKeptRecordingsHoldEveryKindOfEntry) {
    std::map<RandFamily, int> families;
    std::set<std::uint64_t> skips;
    int literal = 0;
    for (const auto& file : std::filesystem::directory_iterator("tests/replays")) {
        if (file.path().extension() != kReplayExtension) continue;
        const ReplayRead read = ReadReplayFile(file.path());
        ASSERT_TRUE(read.replay) << file.path() << ": " << read.error;
        ++families[read.replay->family];
        auto entries = DrawEntries(*read.replay);
        skips.insert(entries[kSkipped].begin(), entries[kSkipped].end());
        literal += static_cast<int>(entries[kLiteral].size());
    }
    EXPECT_GT(families[RandFamily::Glibc], 0);
    EXPECT_GT(families[RandFamily::Msvcrt], 0) << "a run made by the Windows build";
    EXPECT_GT(families[RandFamily::Unknown], 0);
    EXPECT_TRUE(skips.count(1)) << "a single number skipped";
    EXPECT_TRUE(std::any_of(skips.begin(), skips.end(), [](auto n) { return n > 1; }));
    EXPECT_GT(literal, 0);
}

// Recording takes nothing from the game: the same seed draws the same numbers, and rand()
// stands where it would without it.
TEST(ReplayRecording, LeavesTheRunAndRandAsTheyWere) {
    const auto playAndNextRand = [](bool recorded) {
        std::unique_ptr<RecordedPlay> run;
        std::unique_ptr<PlayHarness> alone;
        if (recorded) {
            run = std::make_unique<RecordedPlay>(5);
        } else {
            alone = std::make_unique<PlayHarness>(5);
        }
        PlayHarness& play = recorded ? run->play : *alone;
        play.Hold(Keys({&FrameKeys::start}), 1);
        play.Frames(20);
        play.Hold(Keys({&FrameKeys::restart}), 1);
        play.Hold(Keys({&FrameKeys::up}), 30);
        return std::make_pair(RuleStateOf(*play.game), std::rand());
    };
    EXPECT_EQ(playAndNextRand(true), playAndNextRand(false));
}

// ---- The command line and the folder F9 saves in

TEST(ReplayCommandLine, EachOptionTakesOneFile) {
    const std::string kOneAtATime = "--record, --replay and --verify go one at a time";
    const struct {
        std::vector<std::string> arguments;
        std::string record, replay, verify, error;
    } kCases[] = {
        {{"--record", "run.replay"}, "run.replay", "", "", ""},
        {{"--replay=a b.replay"}, "", "a b.replay", "", ""},
        {{"--windowed", "--verify", "-"}, "", "", "-", ""},
        {{"--record"}, "", "", "", "option '--record' needs a file"},
        {{"--verify="}, "", "", "", "option '--verify' needs a file"},
        {{"--record", "a", "--replay", "b"}, "", "", "", kOneAtATime},
        {{"--replay", "a", "--verify", "b"}, "", "", "", kOneAtATime},
        {{"--verify=a", "--record=b"}, "", "", "", kOneAtATime},
        {{"--verify", "a", "--verify", "b"}, "", "", "b", ""},  // the last one counts
    };
    for (const auto& c : kCases) {
        const CommandLine command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.error, c.error) << c.arguments[0];
        if (!c.error.empty()) continue;
        EXPECT_EQ(command.record, std::filesystem::path(c.record));
        EXPECT_EQ(command.replay, std::filesystem::path(c.replay));
        EXPECT_EQ(command.verify, std::filesystem::path(c.verify));
    }
}

}  // namespace
