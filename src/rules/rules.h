#pragma once

#include "rules/frame_keys.h"
#include "rules/game_state.h"

// One frame of the rules and what the picture and the sounds need to know of it. The rules
// draw nothing and play nothing: the game shows and plays the state after the step, and
// --verify, the records and the board run the step alone.

inline constexpr float kMessageDelaySeconds = 2;  // a level message shows from 2 s on

// What a frame's step did that only the sounds and the picture care about.
struct FrameReport {
    bool soundOn = true;        // the sound toggle as the frame began: its volumes follow it
    bool levelStarted = false;  // a new world was carved: the music comes back
    int coinsTaken = 0;         // the coin sound
    bool overlaid = false;      // the frame began on the title or the readme, which it shows
};

// The frame's rules in their order: the level start, the toggles, the movement keys, the heart,
// the biome's wall colour, the moves and pickups (unless paused) and the title screen's keys.
// The window's events, which may end the run (`quit`), are taken just before by whoever runs
// the frame.
FrameReport StepRules(GameState& game, const FrameKeys& keys);

// The rules of the keys, each one step of the frame.
bool LevelIsDue(const GameState& game, const FrameKeys& keys);
void ToggleSound(GameState& game, const FrameKeys& keys);
void TogglePause(GameState& game, const FrameKeys& keys);
void SteerPlayer(GameState& game, const FrameKeys& keys);
void ChooseScreen(GameState& game, const FrameKeys& keys);

// Whether the message of a full collection shows this frame: only a completed collection earns
// one, from two seconds after its last heart was reached.
bool CollectionMessageIsShown(const GameState& game);

// Carves the next world in the next biome and places everyone in it.
void StartNextLevel(GameState& game);
