#pragma once

#include "actors/player.h"
#include "world/world.h"

namespace sf {
class RenderTarget;
class Texture;
}  // namespace sf

inline constexpr int kCoinSlots = 64;
inline constexpr int kCoinsPerWorld = 20;

// The tiny heart hidden where the cave was first carved; reaching it wins the level. It stays
// on the map and touchable for the whole level.
struct Heart {
    float x = 0;
    float y = 0;

    void PlaceOnSpawn(const World& world);
    bool IsReachedBy(const Player& player) const;
    // Drawn from the sprite sheet (actors_drawing.cpp: the rules never draw).
    void Draw(sf::RenderTarget& target, const sf::Texture& sheet) const;
};

// A coin on a random open tile. Coins may share a tile with each other, the heart or the
// character.
struct Coin {
    float x = 0;
    float y = 0;
    bool active = false;

    void Place(const World& world);
    bool IsTouchedBy(const Player& player) const;
    // Drawn from the sprite sheet (actors_drawing.cpp: the rules never draw).
    void Draw(sf::RenderTarget& target, const sf::Texture& sheet) const;
};

// The coin pickups of one frame: a coin lying on the heart vanishes uncounted; each other
// active coin under the character is taken. Returns how many were taken.
int CollectCoins(Coin* coins, int count, const Player& player, const Heart& heart);
