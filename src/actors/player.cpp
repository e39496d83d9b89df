#include "actors/player.h"

#include <algorithm>

#include "world/random_draw.h"

namespace {

constexpr int kStandingRow = 2;
constexpr int kDeathRow = 1;
constexpr int kLastDeathFrame = 3;
constexpr SheetCell kFirstVictoryCell{2, 0};
constexpr int kLastVictoryFrame = 1;
constexpr float kAnimationFramesPerSecond = 2;
constexpr float kWallProbe = 8;  // the centre of the sprite

int AnimationFrame(const Stopwatch& clock, int lastFrame) {
    return std::min(static_cast<int>(kAnimationFramesPerSecond * clock.Seconds()), lastFrame);
}

}  // namespace

Player::Player(const TimeSource& time) : deathClock(time), winClock(time) {}

void Player::PlaceInRoom(const World& world) {
    x = static_cast<float>((RandomDraw(world.room.w) + world.room.x) * kTileSize);
    y = static_cast<float>((RandomDraw(world.room.h) + world.room.y) * kTileSize);
}

void Player::Update(const World& world) {
    // Dead or celebrating: stand still, but keep whatever the keys add to the velocity; the
    // next step that runs spends it all at once.
    if (dead || won) return;
    x += vx;
    y += vy;
    if (world.IsSolidAt(x + kWallProbe, y + kWallProbe)) {
        x -= vx;
        y -= vy;
    }
    vx = 0;
    vy = 0;
}

void Player::Die() {
    dead = true;
    deathClock.Reset();
}

void Player::Win() {
    won = true;
    winClock.Reset();
}

SheetCell Player::Cell() const {
    if (dead) return {AnimationFrame(deathClock, kLastDeathFrame), kDeathRow};
    if (won) {
        return {kFirstVictoryCell.column + AnimationFrame(winClock, kLastVictoryFrame),
                kFirstVictoryCell.row};
    }
    return {facing, kStandingRow};
}
