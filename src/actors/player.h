#pragma once

#include "world/sprite_sheet.h"
#include "world/stopwatch.h"
#include "world/world.h"

namespace sf {
class RenderTarget;
class Texture;
}  // namespace sf

inline constexpr float kPlayerSpeed = 2;  // pixels per frame per held direction

// The character under the keyboard. The keys add to its velocity every frame; its step spends
// the velocity in one move, or none when the centre of the destination is a wall.
struct Player {
    float vx = 0;
    float vy = 0;
    float x = 0;  // top-left corner of the sprite
    float y = 0;
    Facing facing = kFacingRight;  // set only by the movement keys
    bool dead = false;
    Stopwatch deathClock;
    bool won = false;
    Stopwatch winClock;

    explicit Player(const TimeSource& time);

    // Stands the character on a random tile of the last room carved.
    void PlaceInRoom(const World& world);
    void Update(const World& world);
    void Die();
    void Win();
    // The picture for this moment: standing, a death frame or a victory frame.
    SheetCell Cell() const;
    // Drawn from the sprite sheet (actors_drawing.cpp: the rules never draw).
    void Draw(sf::RenderTarget& target, const sf::Texture& sheet) const;
};
