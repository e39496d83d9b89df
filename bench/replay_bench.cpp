// What recorded runs cost: checking an hour of play, and recording a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "recordings/run_recording.h"
#include "records/records.h"
#include "world/random_draw.h"

namespace {

constexpr int kHourOfFrames = 30 * 60 * 60;

// A restless player: every few frames another mix of keys, now and then R, and frames that
// begin a little early or late, as the frame limiter lets them.
struct RestlessPlay {
    std::uint32_t state = 12345;
    FrameKeys keys;

    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    FrameKeys KeysFor(long frame) {
        if (frame % 9 == 0) {
            const std::uint32_t bits = Next();
            keys = {};
            keys.up = bits & 1;
            keys.down = bits & 2;
            keys.left = bits & 4;
            keys.right = bits & 8;
            keys.restart = (bits & 0x1f0) == 0;
            keys.start = frame == 0;
        }
        return keys;
    }
    float FrameSeconds() { return (33333.0f + static_cast<float>(Next() % 4001) - 2000.0f) / 1e6f; }
};

// The rules alone, with or without their recording.
struct RulesRun {
    std::unique_ptr<RunRecorder> recorder;
    std::unique_ptr<GameState> game;
    RestlessPlay player;
    FrameKeys keys;
    long frames = 0;
    LifeTally tally;  // what keeping records adds to a frame
    bool tallied = false;

    explicit RulesRun(bool recorded, bool tallied = false) : tallied(tallied) {
        if (recorded) {
            recorder = std::make_unique<RunRecorder>(1, "bench");
            SetDrawObserver([this](int raw, int n) { recorder->Draw(raw, n); });
        }
        game = std::make_unique<GameState>(1, true);
    }
    ~RulesRun() { SetDrawObserver({}); }
    RulesRun(const RulesRun&) = delete;
    RulesRun& operator=(const RulesRun&) = delete;

    void Frame() {
        keys = player.KeysFor(frames++);
        game->time.Advance(player.FrameSeconds());
        StepRules(*game, keys);
        if (!recorder) return;
        recorder->Frame(*game, keys);
        if (tallied) tally.See(*game);
    }
};

const Replay& HourOfPlay() {
    static const Replay hour = [] {
        RulesRun run(true);
        for (int i = 0; i < kHourOfFrames; ++i)
            run.Frame();
        return run.recorder->Finished();
    }();
    return hour;
}

// --verify of an hour: the counters give the file's size and how many times faster than play.
void BM_VerifyAnHourOfPlay(benchmark::State& state) {
    const Replay& hour = HourOfPlay();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        const Verdict verdict = VerifyReplay(hour);
        if (verdict.status != 0) state.SkipWithError(verdict.line.c_str());
    }
    state.counters["file_bytes"] = static_cast<double>(EncodeReplay(hour).size());
    state.counters["frames"] = static_cast<double>(hour.frames);
    state.counters["times_real_time"] = benchmark::Counter(
        3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyAnHourOfPlay)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reading an hour's file, with every check of its streams, and no game: what --verify and
// --replay pay before the rules begin.
void BM_ReadAnHourOfPlay(benchmark::State& state) {
    const std::string bytes = EncodeReplay(HourOfPlay());
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        const ReplayRead read = DecodeReplay(bytes);
        if (!read.replay) state.SkipWithError(read.error.c_str());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadAnHourOfPlay)->Unit(benchmark::kMillisecond);

// One frame of the rules, drawn nowhere: alone (0), with its recording (1), and with its
// recording and the tally that keeps records (2). The differences are what recording and
// records cost a frame (a whole frame, drawing included, takes about 4 ms). To measure them in
// turns: --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true.
void BM_RulesFrame(benchmark::State& state) {
    RulesRun run(state.range(0) != 0, state.range(0) == 2);
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        run.Frame();
    if (run.recorder) {
        state.counters["recording_bytes"] =
            static_cast<double>(EncodeReplay(run.recorder->Finished()).size());
    }
}
BENCHMARK(BM_RulesFrame)->ArgName("kept")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
