#include "rules/rules.h"
#include "world/random_draw.h"

namespace {

constexpr int kMinEnemies = 2;
constexpr int kEnemySpread = 3;  // 2 to 4 enemies
constexpr int kRichPlayerCoins = 100;
constexpr int kRichPlayerEnemies = 10;

}  // namespace

void StartNextLevel(GameState& game) {
    HudCounts& hud = game.hud;
    Player& player = game.player;

    // A collection completed last level starts again from nothing.
    if (hud.HasAllHearts()) hud.ClearHearts();
    // Dying costs every coin and every heart.
    if (player.dead) {
        hud.coins = 0;
        hud.ClearHearts();
    }
    game.world.Generate();
    game.biome = (game.biome + 1) % kBiomeCount;
    player.dead = false;
    player.won = false;
    // The count after a death is already 0 here, so a fresh start never meets ten enemies.
    game.enemyCount = RandomDraw(kEnemySpread) + kMinEnemies;
    if (hud.coins > kRichPlayerCoins) game.enemyCount = kRichPlayerEnemies;
    player.PlaceInRoom(game.world);
    game.heart.PlaceOnSpawn(game.world);
    for (int i = 0; i < game.enemyCount; ++i)
        game.enemies[i].Spawn(game.world, player);
    for (int i = 0; i < kCoinsPerWorld; ++i)
        game.coins[i].Place(game.world);
    game.inputClock.Reset();
}
