// Writes COUNT short runs, each a different one (the character walks one more frame than in the
// run before), as FOLDER/run-1.replay, run-2.replay, …: for the board's process test, which
// sends many distinct runs at once.
//   make_runs FOLDER COUNT
#include <fstream>
#include <iostream>
#include <string>

#include "recordings/run_recording.h"
#include "world/random_draw.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_runs FOLDER COUNT\n";
        return 2;
    }
    const int count = std::stoi(argv[2]);
    for (int run = 1; run <= count; ++run) {
        RunRecorder recorder(7, "make_runs");
        SetDrawObserver([&recorder](int raw, int n) { recorder.Draw(raw, n); });
        GameState game(7, true);
        FrameKeys keys;
        keys.start = true;
        for (int frame = 0; frame < 90; ++frame) {
            keys.right = frame < run;
            StepRules(game, keys);
            recorder.Frame(game, keys);
            keys.start = false;
            game.time.Advance(1.0f / 30);
        }
        SetDrawObserver({});
        std::ofstream out(std::string(argv[1]) + "/run-" + std::to_string(run) + ".replay",
                          std::ios::binary);
        out << EncodeReplay(recorder.Finished());
        if (!out) return 1;
    }
    return 0;
}
