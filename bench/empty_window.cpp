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

int main(int argc, char** argv) {
    const float seconds = argc > 1 ? std::strtof(argv[1], nullptr) : 0.0f;
    sf::RenderWindow window(sf::VideoMode(512, 288, 32), "empty");
    window.setFramerateLimit(30);
    const sf::Clock clock;
    while (window.isOpen()) {
        sf::Event event;
        while (window.pollEvent(event)) {
            if (event.type == sf::Event::Closed) window.close();
        }
        if (!window.isOpen()) break;
        window.clear();
        window.display();
        if (seconds > 0 && clock.getElapsedTime().asSeconds() >= seconds) window.close();
    }
    return 0;
}
