// Tovalinn: a tiny cave, a tiny heart, and things that crawl towards you.
#include <ctime>
#include <iostream>
#include <memory>

#ifndef TOVALINN_DATA_DIR
#define TOVALINN_DATA_DIR ""
#endif

#include "main/data_directory.h"
#include "main/display.h"
#include "main/frame.h"
#include "main/game_state.h"

int main() {
    if (!DisplayAvailable()) {
        std::cerr << "Tovalinn needs a graphical display, and none could be opened.\n";
        return 1;
    }
    EnterDataDirectory(DataDirectoryCandidates(ExecutablePath(), TOVALINN_DATA_DIR));

    StartOptions options;
    options.seed = static_cast<unsigned>(std::time(nullptr));
    auto game = std::make_unique<GameState>(options);
    FrameIo io = WindowIo(game->window);
    RunGame(*game, io);
    game->window.close();
    game.reset();
    return 0;
}
