/*
 * Places the level's heart and coins and tests them against the character with inclusive box
 * overlaps, so touching edges count.
 */
#include "actors/pickups.h"

#include "world/random_draw.h"

void Heart::PlaceOnSpawn(const World& world) {
    x = world.spawnX;
    y = world.spawnY;
}

bool Heart::IsReachedBy(const Player& player) const {
    const float px = player.x, py = player.y;
    // Four pixels of the character's width count, 5 to 9: with the heart at x 100, px from 91 to
    // 111 reaches it.
    return px + 5 <= x + 16 && px + 9 >= x && py + 4 <= y + 16 && py + 16 >= y;
}

void Coin::Place(const World& world) {
    int column = 0, row = 0;
    // Draws again until the tile is open, so the world must have at least one.
    do {
        column = RandomDraw(kMapCols);
        row = RandomDraw(kMapRows);
    } while (world.tiles[column][row].solid);
    x = static_cast<float>(column * kTileSize);
    y = static_cast<float>(row * kTileSize);
    active = true;
}

bool Coin::IsTouchedBy(const Player& player) const {
    const float px = player.x, py = player.y;
    return px + 10 >= x && px + 6 <= x + 16 && py + 13 >= y && py + 4 <= y + 16;
}

int CollectCoins(Coin* coins, int count, const Player& player, const Heart& heart) {
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        Coin& coin = coins[i];
        if (coin.x == heart.x && coin.y == heart.y) {
            coin.active = false;
        } else if (coin.active && coin.IsTouchedBy(player)) {
            coin.active = false;
            ++taken;
        }
    }
    return taken;
}
