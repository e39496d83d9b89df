#pragma once

#include <array>
#include <cstdint>

#include "actors/enemy.h"
#include "actors/pickups.h"
#include "actors/player.h"
#include "world/stopwatch.h"
#include "world/world.h"

enum class ScreenState { Title = 0, Readme = 1, Playing = 2 };

// The two counts the HUD shows and the level rules work on.
struct HudCounts {
    std::int32_t hearts[kBiomeCount] = {};  // 1 once the heart of a world of that biome is reached
    std::int32_t coins = 0;

    bool HasAllHearts() const;
    void ClearHearts();
};

// Everything the rules of play hold, from start-up to shutdown: the cave, the actors, the
// counts, the toggles and the clocks. Nothing is created or destroyed while the game runs: each
// level reuses the same world and actor slots. Nothing here is drawn or heard; what the game
// shows and plays is made from this state after each frame's step.
struct GameState {
    TimeSource time;  // first: every clock below reads it
    HudCounts hud;
    bool quit = false;  // the window was closed: the run ends after this frame
    bool soundOn = true;
    bool paused = false;
    ScreenState screen = ScreenState::Title;
    Stopwatch inputClock;  // debounce of R, M and Escape
    int biome = 0;
    int enemyCount = 0;  // enemy slots taking part in this level
    World world;
    Player player;
    std::array<Enemy, kEnemySlots> enemies;
    std::array<Coin, kCoinSlots> coins;
    Heart heart;

    // Seeds rand() with `seed`, starts the clocks and carves and peoples the first world.
    // Scripted time stands still until a test or a recording moves it.
    explicit GameState(unsigned seed, bool scriptedTime = false);
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
};
