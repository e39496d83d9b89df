#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

#include "audio/sound_cues.h"
#include "rules/rules.h"
#include "ui/scene.h"

inline constexpr const char* kWindowTitle = "Tovalinn by Halvetorp (#Zentaro)";
inline constexpr unsigned kWindowWidth = 512;
inline constexpr unsigned kWindowHeight = 288;
inline constexpr unsigned kFrameRate = 30;
inline const sf::Vector2i kWindowPosition{80, 40};  // the window's outer top-left corner

struct StartOptions {
    unsigned seed = 0;          // the game passes the calendar time
    bool openWindow = true;     // tests draw offscreen instead
    bool scriptedTime = false;  // tests advance the clocks by hand
    bool fullscreen = false;    // the player's choice, kept from the last run
};

// The whole game as it is played on a desktop: the rules' state, what it shows, what it plays
// and its window. Nothing is created or destroyed while the game runs.
struct Game {
    SoundCues sounds;         // first: decoded before anything else is made
    Scene scene;              // the pictures, the font, the texts, the readme and the HUD
    GameState state;          // the rules: seeds rand(), starts the clocks, carves the first world
    sf::RenderWindow window;  // opened at start-up unless a test draws offscreen

    explicit Game(const StartOptions& options);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
};

// The game begins again with `seed`, in the same window: a new first world, on the title, as
// at start-up. The clocks keep their kind (scripted or steady) and the chosen pace.
void StartAfresh(Game& game, unsigned seed);

// The window as the game opens it: 512 x 288, resizable, at (80, 40), held to 30 frames per
// second. Coming back from the whole screen, it takes the size and place it had before.
void OpenWindow(sf::RenderWindow& window, sf::Vector2u size = {kWindowWidth, kWindowHeight},
                sf::Vector2i position = kWindowPosition);
// The whole screen at the desktop's resolution, held to 30 frames per second.
void OpenFullscreenWindow(sf::RenderWindow& window);
// The heart from the sprite sheet, twice its size; empty when the sheet did not load.
sf::Image HeartIcon(const sf::Texture& sheet);
void ShowHeartIcon(sf::RenderWindow& window, const sf::Texture& sheet);
