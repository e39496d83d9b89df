#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <optional>

#include "actors/player.h"
#include "world/world.h"

inline constexpr int kCoinSlots = 64;
inline constexpr int kCoinsPerWorld = 20;

// The tiny heart hidden where the cave was first carved; reaching it wins the level. It stays
// on the map and touchable for the whole level.
struct Heart {
    float x = 0;
    float y = 0;
    std::optional<sf::Sprite> sprite;  // none when only the rules run

    explicit Heart(const sf::Texture& sheet);
    Heart() = default;

    void PlaceOnSpawn(const World& world);
    bool IsReachedBy(const Player& player) const;
    void Draw(sf::RenderTarget& target);
};

// A coin on a random open tile. Coins may share a tile with each other, the heart or the
// character.
struct Coin {
    float x = 0;
    float y = 0;
    std::optional<sf::Sprite> sprite;  // none when only the rules run
    bool active = false;

    explicit Coin(const sf::Texture& sheet);
    Coin() = default;

    void Place(const World& world);
    bool IsTouchedBy(const Player& player) const;
    void Draw(sf::RenderTarget& target);
};

// The coin pickups of one frame: a coin lying on the heart vanishes uncounted; each other
// active coin under the character is taken. Returns how many were taken.
int CollectCoins(Coin* coins, int count, const Player& player, const Heart& heart);
