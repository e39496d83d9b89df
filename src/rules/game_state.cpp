#include "rules/game_state.h"

#include "world/random_draw.h"

bool HudCounts::HasAllHearts() const {
    for (std::int32_t heart : hearts) {
        if (heart != 1) return false;
    }
    return true;
}

void HudCounts::ClearHearts() {
    for (std::int32_t& heart : hearts)
        heart = 0;
}

GameState::GameState(unsigned seed, bool scriptedTime)
    : time(scriptedTime), inputClock(time), player(time) {
    // One seed for the whole run.
    SeedRandom(seed);
    // The clocks start from here.
    time.Start();
    inputClock.Reset();
    quit = false;
    soundOn = true;
    biome = 0;
    // The first world, its coins, its heart and the character. The first world has no enemies.
    world.Generate();
    for (int i = 0; i < kCoinsPerWorld; ++i) {
        coins[i].Place(world);
    }
    heart.PlaceOnSpawn(world);
    player.PlaceInRoom(world);
    enemyCount = 0;
    hud.ClearHearts();
    hud.coins = 0;
}
