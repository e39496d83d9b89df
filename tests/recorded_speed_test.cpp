#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordings/run_recording.h"
#include "support/listening_recorder.h"
#include "support/play_harness.h"

namespace {

// A stretch of play at one game speed: so many frames walking right and left in turn.
struct Stretch {
    int pace;
    int frames;
};

// The title left, then each stretch played at its pace, recorded from the first world on.
Replay PlayedAt(const std::vector<Stretch>& stretches, bool pauseAtOnce = false) {
    ListeningRecorder listening(11);
    PlayHarness play(11);
    play.io.ran = [&listening](const GameState& game, const FrameKeys& keys) {
        listening.recorder.Frame(game, keys);
    };
    play.Frames(20);
    play.Hold(Keys({&FrameKeys::start}), 1);
    bool right = true;
    for (const Stretch& stretch : stretches) {
        play.game->time.pacePercent = stretch.pace;
        play.Hold(Keys({right ? &FrameKeys::right : &FrameKeys::left}), stretch.frames);
        right = !right;
    }
    if (pauseAtOnce) play.Hold(Keys({&FrameKeys::pauseAtOnce}), 1);
    play.game->time.pacePercent = 100;
    play.Frames(10);
    return listening.recorder.Finished();
}

// The recording says the slowest speed any of its frames ran at, in format 3; a run played at
// full speed throughout is written in the format it always was, without the newer fields.
TEST(RecordedSpeed, ARunSaysTheSlowestSpeedItsFramesRanAt) {
    const struct {
        const char* what;
        std::vector<Stretch> stretches;
        bool pauseAtOnce;
        int speed;
        std::uint64_t format;
    } kCases[] = {
        {"full speed throughout", {{100, 40}}, false, 100, 1},
        {"full speed, paused by the options screen", {{100, 40}}, true, 100, 2},
        {"a few frames at 75 %", {{100, 20}, {75, 5}, {100, 20}}, false, 75, 3},
        {"75 %, then 50 %, then full speed", {{75, 10}, {50, 10}, {100, 10}}, false, 50, 3},
        {"50 % with a pause at once", {{50, 30}}, true, 50, 3},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const Replay replay = PlayedAt(c.stretches, c.pauseAtOnce);
        EXPECT_EQ(replay.speed, c.speed);
        EXPECT_EQ(replay.format, c.format);
        EXPECT_TRUE(replay.daily.empty());
        EXPECT_TRUE(replay.ticket.empty());
        const ReplayRead read = DecodeReplay(EncodeReplay(replay));
        ASSERT_TRUE(read.replay) << read.error;
        EXPECT_EQ(read.replay->speed, c.speed);
        EXPECT_EQ(read.replay->format, c.format);
        const Verdict verdict = VerifyReplay(*read.replay);
        EXPECT_EQ(verdict.status, 0) << verdict.line;
    }
}

}  // namespace
