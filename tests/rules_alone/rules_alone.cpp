// A program built from the rules library alone, as a server that checks runs would be: no
// window, no picture, no sound. It checks each recorded run it is given, as --verify does, then
// plays a few seconds of scripted rules of its own and checks that its recording verifies too.
//   rules_alone RUN.replay...
#include <iostream>

#include "recordings/run_recording.h"
#include "world/random_draw.h"

namespace {

// A short life from seed 7: walk right, then left, recorded as the game records a run.
Replay PlayAShortRun() {
    RunRecorder recorder(7, "rules_alone");
    SetDrawObserver([&recorder](int raw, int n) { recorder.Draw(raw, n); });
    GameState game(7, true);
    FrameKeys keys;
    keys.start = true;
    for (int frame = 0; frame < 150; ++frame) {
        keys.right = frame < 60;
        keys.left = frame >= 90;
        StepRules(game, keys);
        recorder.Frame(game, keys);
        keys.start = false;
        game.time.Advance(1.0f / 30);
    }
    SetDrawObserver({});
    return recorder.Finished();
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (VerifyReplayFile(argv[i], std::cout, std::cerr) != 0) status = 1;
    }
    const Verdict own = VerifyReplay(PlayAShortRun());
    std::cout << "a run played here: " << own.line << "\n";
    if (own.status != 0) status = 1;
    return status;
}
