// Writes COUNT short runs, each a different one (the character walks one more frame than in the
// run before), as FOLDER/run-1.replay, run-2.replay, …: for the board's process tests, which
// send many distinct runs at once. With "forged", also FOLDER/forged.replay: the first run with
// one frame's keys changed after it was played, which no longer plays back as recorded.
//   make_runs FOLDER COUNT [forged]
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/rules_run.h"

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "forged")) {
        std::cerr << "usage: make_runs FOLDER COUNT [forged]\n";
        return 2;
    }
    const int count = std::stoi(argv[2]);
    for (int run = 1; run <= count; ++run) {
        const auto keysFor = [run](int frame) {
            FrameKeys keys;
            keys.start = frame == 0;
            keys.right = frame < run;
            return keys;
        };
        const Replay played = RecordRulesRun(7, 90, keysFor, false, "make_runs");
        std::ofstream out(std::string(argv[1]) + "/run-" + std::to_string(run) + ".replay",
                          std::ios::binary);
        out << EncodeReplay(played);
        if (!out) return 1;
        if (run == 1 && argc == 4) {
            Replay forged = played;
            std::vector<RecordedFrame> frames = FramesOf(forged);
            frames[40].keyBits ^= 1u << 6;  // walks right where it stood
            SetFrames(forged, frames);
            std::ofstream lie(std::string(argv[1]) + "/forged.replay", std::ios::binary);
            lie << EncodeReplay(forged);
            if (!lie) return 1;
        }
    }
    return 0;
}
