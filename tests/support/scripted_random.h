#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

// Feeds the game's random draws from a script while it lives; rand() comes back afterwards.
// Scripted values are raw draws: RandomDraw(n) returns value % n, so writing the wanted result
// itself is the easy way to script a draw.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<int> draws);
    ScriptedRandom(std::initializer_list<int> draws) : ScriptedRandom(std::vector<int>(draws)) {}
    ~ScriptedRandom();
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    std::size_t used() const { return next_; }
    std::size_t left() const { return draws_.size() - next_; }

private:
    std::vector<int> draws_;
    std::size_t next_ = 0;
};
