#include "support/scripted_random.h"

#include <gtest/gtest.h>

#include "world/random_draw.h"

ScriptedRandom::ScriptedRandom(std::vector<int> draws) : draws_(std::move(draws)) {
    SetRandomSource([this] {
        if (next_ >= draws_.size()) {
            ADD_FAILURE() << "the game drew more random numbers than the script holds ("
                          << draws_.size() << ")";
            return 0;
        }
        return draws_[next_++];
    });
}

ScriptedRandom::~ScriptedRandom() { SetRandomSource(nullptr); }
