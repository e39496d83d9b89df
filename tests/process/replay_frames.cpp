// Plays a recorded run's rules, as --verify does, and prints what each frame was: the game's
// own record of a run played by a script, frame by frame, whatever the machine's speed. The
// scripts read from it which action a key reached and when the game stood paused.
//
//   replay_frames RUN.replay
//   replay_frames --won RUN.replay
//
// One line a frame: the moment it began in microseconds of the game's time, the screen
// ("title", "readme", "playing"), "paused" or "going", then the keys it heard by their
// actions' names ("right", "pause"), or "nothing". With --won, one line for where the run
// stands: "won" while the character stands on the world's heart (R and the toggles then wait
// for the next world, which comes by itself), else "not won". Exits 0, or 2 when the file holds
// no run.
#include <iostream>
#include <memory>
#include <string>

#include "key_names.h"
#include "recordings/run_recording.h"
#include "world/random_draw.h"

int main(int argc, char** argv) {
    const bool wonOnly = argc == 3 && std::string(argv[1]) == "--won";
    if (argc != 2 && !wonOnly) {
        std::cerr << "usage: replay_frames [--won] RUN.replay\n";
        return 2;
    }
    const char* path = argv[argc - 1];
    const ReplayRead read = ReadReplayFile(path);
    if (!read.replay) {
        std::cerr << "replay_frames: " << path << ": " << read.error << "\n";
        return 2;
    }
    Playback playback(*read.replay);
    SetRandomSource([&playback] { return playback.NextDraw(); });
    auto game = std::make_unique<GameState>(read.replay->seed, true);

    const char* kScreens[] = {"title", "readme", "playing"};
    while (playback.NextFrame()) {
        game->time.now = MomentOf(playback);
        const FrameKeys keys = KeysOf(playback);
        StepRules(*game, keys);
        if (wonOnly) continue;
        std::string heard;
        for (const auto& name : kFrameKeyNames) {
            if (keys.*name.key) heard += (heard.empty() ? "" : " ") + std::string(name.name);
        }
        std::cout << playback.micros << " " << kScreens[static_cast<int>(game->screen)] << " "
                  << (game->paused ? "paused" : "going") << " "
                  << (heard.empty() ? "nothing" : heard) << "\n";
    }
    if (wonOnly) std::cout << (game->player.won ? "won" : "not won") << "\n";
    SetRandomSource({});
    return 0;
}
