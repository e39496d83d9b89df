// The cheapest window the game could have: the same size, held to the same 30 frames per
// second, cleared and shown each frame and nothing more. compare_with_empty_window.sh measures
// the game against it.
//
//   empty_window [SECONDS]
//
// Runs until the window is closed, or for SECONDS when given.
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/Window/Event.hpp>
#include <cstdlib>
#include <optional>

#include "media/sfml_compat.h"

int main(int argc, char** argv) {
    const float seconds = argc > 1 ? std::strtof(argv[1], nullptr) : 0.0f;
    sf::RenderWindow window;
    CreateRenderWindow(window, 512, 288, "empty", sf::Style::Default, sf::ContextSettings());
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
