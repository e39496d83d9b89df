#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <optional>

#include "world/sprite_sheet.h"
#include "world/stopwatch.h"
#include "world/world.h"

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
    std::optional<sf::Sprite> sprite;  // none when only the rules run

    Player(const sf::Texture& sheet, const TimeSource& time);
    explicit Player(const TimeSource& time);

    // Stands the character on a random tile of the last room carved.
    void PlaceInRoom(const World& world);
    void Update(const World& world);
    void Die();
    void Win();
    // The picture for this moment: standing, a death frame or a victory frame.
    SheetCell Cell() const;
    void Draw(sf::RenderTarget& target);
};
