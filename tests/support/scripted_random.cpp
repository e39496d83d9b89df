#include "support/scripted_random.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "world/random_draw.h"

ScriptedRandom::ScriptedRandom(std::vector<int> draws) : draws_(std::move(draws)) {
    SetRandomSource([this] {
        if (next_ < draws_.size()) return draws_[next_++];
        // Past the script the game goes on with rand(), so a loop that redraws until it finds
        // an open tile still ends, and the test fails once instead of hanging.
        if (next_++ == draws_.size()) {
            ADD_FAILURE() << "the game drew more random numbers than the script holds ("
                          << draws_.size() << ")";
        }
        return std::rand();
    });
}

ScriptedRandom::~ScriptedRandom() { SetRandomSource(nullptr); }

const CaveOfOnes& TheCaveOfOnes() {
    static const CaveOfOnes cave = [] {
        CaveOfOnes carved;
        ScriptedRandom ones(std::vector<int>(100000, 1));
        carved.world.Generate();
        carved.draws = ones.used();
        return carved;
    }();
    return cave;
}

std::vector<int> AfterTheCaveOfOnes(const std::vector<int>& then) {
    std::vector<int> draws(TheCaveOfOnes().draws, 1);
    draws.insert(draws.end(), then.begin(), then.end());
    return draws;
}
