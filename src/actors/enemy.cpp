#include "actors/enemy.h"

#include <cmath>

#include "world/random_draw.h"

namespace {

constexpr int kEnemyRow = 3;
constexpr float kEnemyProbeX = 8;  // the enemy's feet
constexpr float kEnemyProbeY = 10;

}  // namespace

void Enemy::Spawn(const World& world, const Player& player) {
    if (player.dead) return;
    active = true;

    bool placed = false;
    for (int tries = 0; tries < kEnemySpawnTries && !placed; ++tries) {
        const int column = RandomDraw(kMapCols);
        const int row = RandomDraw(kMapRows);
        const float cx = static_cast<float>(column * kTileSize);
        const float cy = static_cast<float>(row * kTileSize);
        const float dx = player.x - cx;
        const float dy = player.y - cy;
        if (!world.tiles[column][row].solid && std::sqrt(dx * dx + dy * dy) >= kEnemySafeDistance) {
            x = cx;
            y = cy;
            placed = true;
        }
    }
    if (!placed) {
        // Nowhere far enough from the character: park on one more random tile and sit out.
        x = static_cast<float>(RandomDraw(kMapCols) * kTileSize);
        y = static_cast<float>(RandomDraw(kMapRows) * kTileSize);
        active = false;
    }
    vx = 0;
    vy = 0;
}

bool Enemy::Touches(const Player& player) const {
    const float px = player.x, py = player.y;
    return active && !player.dead && px + 10 >= x + 5 && px + 6 <= x + 13 && py + 13 >= y + 5 &&
           py + 4 <= y + 13;
}

void Enemy::Update(const Player& player, const World& world) {
    if (player.dead || player.won || !active) return;

    // One pixel straight at the character. The distance cannot be zero: an enemy on the
    // character's spot has already touched it.
    const float dx = player.x - x;
    const float dy = player.y - y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    vx = dx / distance;
    vy = dy / distance;

    // Later tests override earlier ones, comparing the signed components: moving exactly
    // right looks up, exactly left looks down.
    if (vx >= 0) facing = kFacingRight;
    if (vx <= 0) facing = kFacingLeft;
    if (vy >= 0 && vy >= vx) facing = kFacingDown;
    if (vy <= 0 && vy <= vx) facing = kFacingUp;

    x += vx;
    y += vy;
    if (world.IsSolidAt(x + kEnemyProbeX, y + kEnemyProbeY)) {
        x -= vx;
        y -= vy;
    }
    vx = 0;
    vy = 0;
}

SheetCell Enemy::Cell() const { return {facing, kEnemyRow}; }
