#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "world/world.h"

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
    std::size_t left() const { return next_ < draws_.size() ? draws_.size() - next_ : 0; }

private:
    std::vector<int> draws_;
    std::size_t next_ = 0;
};

// The cave that carving carves when every draw is 1: always the same, so a test can choose the
// draws that come after the carving and know which tiles they land on. Row 7 is open from
// column 9 to 27, and so is the block of columns 9 to 12, rows 8 to 10. The last room carved
// is columns 24 to 27 of row 7.
struct CaveOfOnes {
    World world;
    std::size_t draws = 0;  // how many draws the carving takes
};
const CaveOfOnes& TheCaveOfOnes();

// The draws that carve the cave of ones, followed by these.
std::vector<int> AfterTheCaveOfOnes(const std::vector<int>& then);
