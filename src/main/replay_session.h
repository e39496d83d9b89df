#pragma once

#include <SFML/Graphics/RenderWindow.hpp>
#include <filesystem>
#include <ostream>
#include <string>

#include "main/frame.h"
#include "main/game_state.h"
#include "main/replay.h"

// Where F9 keeps the runs it saves: tovalinn/replays in the user's data folder; empty when there
// is none.
std::filesystem::path ReplayFolder();

// Writes a recording all at once (a temporary file renamed over the old one) and says where in
// one line on `out`, or what went wrong in one line on `err`. Returns whether it was saved.
bool SaveReplay(const std::filesystem::path& path, const Replay& replay, std::ostream& out,
                std::ostream& err);

// Plays a recorded run in the window at its own pace, with its sounds: the keyboard and the pads
// no longer steer. Right doubles the speed up to eight times, Left halves it again, Space pauses
// and goes on. When the recording ends its last picture stays until the window is closed.
void WatchReplay(GameState& game, FrameIo& io, Playback& playback);

// --verify: one line on `out` and status 0 for the same run, one line on `err` and 1 for a
// different one, 2 for a file that holds no run this game can play.
int VerifyReplayFile(const std::filesystem::path& path, std::ostream& out, std::ostream& err);
