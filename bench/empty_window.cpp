// The cheapest window the game could have: the same size, held to the same 30 frames per
// second, cleared and shown each frame and nothing more. compare_with_empty_window.sh measures
// the game against it.
//
//   empty_window [--fullscreen] [SECONDS]
//
// Runs until the window is closed, or for SECONDS when given. --fullscreen: the whole screen at
// the desktop's resolution, as the game's F11 shows it.
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/Window/Event.hpp>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "media/sfml_compat.h"

int main(int argc, char** argv) {
    const bool fullscreen = argc > 1 && std::strcmp(argv[1], "--fullscreen") == 0;
    const int secondsArgument = fullscreen ? 2 : 1;
    const float seconds =
        argc > secondsArgument ? std::strtof(argv[secondsArgument], nullptr) : 0.0f;
    sf::RenderWindow window;
    if (fullscreen) {
        CreateFullscreenWindow(window, "empty", sf::ContextSettings());
    } else {
        CreateRenderWindow(window, 512, 288, "empty", sf::Style::Default, sf::ContextSettings());
    }
    window.setFramerateLimit(30);
    const sf::Clock clock;
    while (window.isOpen()) {
        while (const std::optional<sf::Event> event = NextEvent(window)) {
            if (IsCloseRequest(*event)) window.close();
        }
        if (!window.isOpen()) break;
        window.clear();
        window.display();
        if (seconds > 0 && clock.getElapsedTime().asSeconds() >= seconds) window.close();
    }
    return 0;
}
