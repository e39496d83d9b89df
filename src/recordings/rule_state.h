#pragma once

#include <string>

#include "replay/replay_file.h"
#include "rules/game_state.h"

// The rule state as a recording keeps it: plain words in a fixed order (the screen, the
// toggles, the character, the clocks, the heart, digests of the cave and the coins, then each
// enemy), so that a run played back can be held against the one recorded.
StateWords RuleStateOf(const GameState& game);

// The first thing that differs, in the game's words ("enemy 2 at (208, 96), recording says
// (210, 96)"), the game's value first and the recording's second; empty when nothing does.
// Two different values are never named with the same text.
std::string FirstDifference(const StateWords& now, const StateWords& recorded);
