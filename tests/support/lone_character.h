#pragma once

#include <SFML/Graphics/Texture.hpp>

#include "actors/player.h"
#include "world/stopwatch.h"

// The character outside any game, for the rules that need nothing else: no sprite sheet and
// scripted time.
struct LoneCharacter {
    sf::Texture sheet;
    TimeSource time{true};
    Player player{sheet, time};

    LoneCharacter(float x = 0, float y = 0) {
        player.x = x;
        player.y = y;
    }
};
