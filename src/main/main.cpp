// Tovalinn: a tiny cave, a tiny heart, and things that crawl towards you.
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#ifndef TOVALINN_DATA_DIR
#define TOVALINN_DATA_DIR ""
#endif

#include "desktop/command_line.h"
#include "desktop/presenter.h"
#include "desktop/settings.h"
#include "main/data_directory.h"
#include "main/display.h"
#include "main/frame.h"
#include "main/game_state.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments.emplace_back(argv[i]);
    const CommandLine command = ParseCommandLine(arguments);
    if (!command.error.empty()) {
        std::cerr << "tovalinn: " << command.error << "\n"
                  << kUsage << "\nTry 'tovalinn --help' for more information.\n";
        return 2;
    }
    if (command.help) {
        std::cout << HelpText(SettingsPath());
        return 0;
    }
    if (command.version) {
        std::cout << VersionText();
        return 0;
    }
    if (!DisplayAvailable()) {
        std::cerr << "Tovalinn needs a graphical display, and none could be opened.\n";
        return 1;
    }
    EnterDataDirectory(DataDirectoryCandidates(ExecutablePath(), TOVALINN_DATA_DIR));

    const std::filesystem::path settingsPath = SettingsPath();
    const Settings settings = LoadSettings(settingsPath, std::cerr);
    StartOptions options;
    options.seed = static_cast<unsigned>(std::time(nullptr));
    options.fullscreen = settings.fullscreen && !command.windowed;
    auto game = std::make_unique<GameState>(options);

    sf::RenderWindow& window = *game->window;
    const sf::Texture& sheet = *game->sheet;
    Presenter presenter(
        window, {kWindowWidth, kWindowHeight}, kWindowPosition, settings, options.fullscreen,
        [&window, &sheet](bool fullscreen, sf::Vector2u size, sf::Vector2i position) {
            if (fullscreen) {
                OpenFullscreenWindow(window);
            } else {
                OpenWindow(window, size, position);
            }
            ShowHeartIcon(window, sheet);
        },
        [&settingsPath](const Settings& changed) {
            (void)SaveSettings(settingsPath, changed, std::cerr);
        });
    FrameIo io = WindowIo(window, presenter);
    RunGame(*game, io);
    window.close();
    game.reset();
    return 0;
}
