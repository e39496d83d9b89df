#pragma once

#include <functional>
#include <string>

#include "recordings/run_recording.h"
#include "world/random_draw.h"

// A run played by the rules alone and recorded as the game records one, for the board's tests,
// tools and benchmark: `frames` frames from `seed`, each hearing keysFor(frame), at 30 frames a
// second. With `todaysCaves`, every number comes from GNU's rand() seeded with `seed`, as a run
// in the day's caves draws them; else from the process's rand(), which the game seeds.
inline Replay RecordRulesRun(unsigned seed, int frames,
                             const std::function<FrameKeys(int frame)>& keysFor, bool todaysCaves,
                             const std::string& how) {
    RandReplica replica(RandFamily::Glibc, seed);
    if (todaysCaves) SetRandomSource([&replica] { return replica.Next(); });
    RunRecorder recorder(seed, how);
    SetDrawObserver([&recorder](int raw, int n) { recorder.Draw(raw, n); });
    GameState game(seed, true);
    for (int frame = 0; frame < frames; ++frame) {
        const FrameKeys keys = keysFor(frame);
        StepRules(game, keys);
        recorder.Frame(game, keys);
        game.time.Advance(1.0f / 30);
    }
    SetDrawObserver({});
    if (todaysCaves) SetRandomSource({});
    return recorder.Finished();
}
