#pragma once

#include "actors/player.h"
#include "world/stopwatch.h"

// The character outside any game, for the rules that need nothing else: no sprite sheet and
// scripted time.
struct LoneCharacter {
    TimeSource time{true};
    Player player{time};

    LoneCharacter(float x = 0, float y = 0) {
        player.x = x;
        player.y = y;
    }
};
