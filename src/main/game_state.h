#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <array>
#include <optional>

#include "actors/enemy.h"
#include "actors/pickups.h"
#include "actors/player.h"
#include "audio/sound_cues.h"
#include "ui/hud.h"
#include "ui/readme.h"
#include "world/stopwatch.h"
#include "world/world.h"

enum class ScreenState { Title = 0, Readme = 1, Playing = 2 };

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
    // Only the rules, for checking a recorded run anywhere: no window, no pictures, no sounds,
    // no files read. Nothing is drawn or heard, and no display or sound device is needed.
    bool rulesOnly = false;
};

// Everything the game owns, from start-up to shutdown. Nothing is created or destroyed while
// the game runs: each level reuses the same world, actor slots, texts and sounds.
struct GameState {
    TimeSource time;  // first: every clock below reads it
    SoundCues sounds;
    // The pictures and the window are missing only when the rules run alone.
    std::optional<sf::Texture> titleImage;
    std::optional<sf::Sprite> titleSprite;
    sf::Font mainFont;  // one copy of the font serves the HUD, the readme and the messages
    std::optional<sf::Texture> sheet;  // loaded once and shared by every actor and the HUD
    Readme readme;
    Hud hud;
    bool quit = false;
    bool soundOn = true;
    bool paused = false;
    ScreenState screen = ScreenState::Title;
    Stopwatch inputClock;  // debounce of R, M and Escape
    sf::Text deathText;
    sf::Text winText;
    sf::Text titleText;
    int biome = 0;
    int enemyCount = 0;  // enemy slots taking part in this level
    World world;
    Player player;
    std::array<Enemy, kEnemySlots> enemies;
    std::array<Coin, kCoinSlots> coins;
    Heart heart;
    std::optional<sf::RenderWindow> window;

    explicit GameState(const StartOptions& options);
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
};

// The window as the game opens it: 512 x 288, resizable, at (80, 40), held to 30 frames per
// second. Coming back from the whole screen, it takes the size and place it had before.
void OpenWindow(sf::RenderWindow& window, sf::Vector2u size = {kWindowWidth, kWindowHeight},
                sf::Vector2i position = kWindowPosition);
// The whole screen at the desktop's resolution, held to 30 frames per second.
void OpenFullscreenWindow(sf::RenderWindow& window);
// The heart from the sprite sheet, twice its size; empty when the sheet did not load.
sf::Image HeartIcon(const sf::Texture& sheet);
void ShowHeartIcon(sf::RenderWindow& window, const sf::Texture& sheet);
