// Writes a recorded run again without its random numbers: its check sum right and its frames
// whole, but not even its first world in it, as a file changed behind its check sum may be.
//
//   no_first_world RUN.replay OUT.replay
//
// Exits 0, 1 when OUT cannot be written, or 2 when RUN holds no run.
#include <iostream>

#include "platform/atomic_file.h"
#include "replay/replay_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: no_first_world RUN.replay OUT.replay\n";
        return 2;
    }
    ReplayRead read = ReadReplayFile(argv[1]);
    if (!read.replay) {
        std::cerr << "no_first_world: " << argv[1] << ": " << read.error << "\n";
        return 2;
    }
    read.replay->drawBytes.clear();
    const std::string problem = WriteFileAtomically(argv[2], EncodeReplay(*read.replay));
    if (!problem.empty()) {
        std::cerr << "no_first_world: " << argv[2] << ": " << problem << "\n";
        return 1;
    }
    return 0;
}
