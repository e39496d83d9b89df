#pragma once

#include "actors/player.h"
#include "world/sprite_sheet.h"
#include "world/world.h"

namespace sf {
class RenderTarget;
class Texture;
}  // namespace sf

inline constexpr int kEnemySlots = 16;
inline constexpr float kEnemySafeDistance = 150;  // pixels between the character and a spawn
inline constexpr int kEnemySpawnTries = 100;

// A crawler that appears away from the character and creeps straight at it one pixel a frame.
// It never slides along walls: a step that would end in a wall is not taken at all.
struct Enemy {
    float vx = 0;
    float vy = 0;
    float x = 0;
    float y = 0;
    Facing facing = kFacingDown;
    bool active = true;  // false: sits this level out, never drawn, never touching

    void Spawn(const World& world, const Player& player);
    // Whether this enemy's body overlaps the character's; it runs before the enemy's step.
    bool Touches(const Player& player) const;
    void Update(const Player& player, const World& world);
    // The picture for the way it looks.
    SheetCell Cell() const;
    // Drawn from the sprite sheet (actors_drawing.cpp: the rules never draw).
    void Draw(sf::RenderTarget& target, const sf::Texture& sheet) const;
};
