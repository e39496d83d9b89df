#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <optional>

#include "actors/player.h"
#include "world/sprite_sheet.h"
#include "world/world.h"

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
    bool active = true;                // false: sits this level out, never drawn, never touching
    std::optional<sf::Sprite> sprite;  // none when only the rules run

    explicit Enemy(const sf::Texture& sheet);
    Enemy() = default;

    void Spawn(const World& world, const Player& player);
    // Whether this enemy's body overlaps the character's; it runs before the enemy's step.
    bool Touches(const Player& player) const;
    void Update(const Player& player, const World& world);
    void Draw(sf::RenderTarget& target);
};
