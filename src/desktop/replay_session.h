#pragma once

#include <SFML/Graphics/RenderWindow.hpp>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>

#include "desktop/frame.h"
#include "desktop/game.h"
#include "desktop/presenter.h"
#include "recordings/run_recording.h"

// Where F9 keeps the runs it saves: tovalinn/replays in the user's data folder; empty when there
// is none.
std::filesystem::path ReplayFolder();

// Where F9 keeps a run: a file in `folder` named by the local date and time it was saved,
// "2026-12-17_08-05-03.replay", with "-2", "-3" and so on after it when that name is taken.
std::filesystem::path ReplayFileName(const std::filesystem::path& folder, const std::tm& local);
std::filesystem::path ReplayFileName(const std::filesystem::path& folder);

// Writes a recording all at once (a temporary file renamed over the old one) and says where in
// one line on `out`, or what went wrong in one line on `err`. Returns whether it was saved.
bool SaveReplay(const std::filesystem::path& path, const Replay& replay, std::ostream& out,
                std::ostream& err);

// The game a recorded run is watched in: the run's seed, and its recorded moments for the
// clock (the run's own random numbers stand in for rand() while it plays).
StartOptions WatchOptions(const Replay& replay, StartOptions options);

// Plays a recorded run in the window at its own pace, with its sounds: the keyboard and the pads
// no longer steer. Right doubles the speed up to eight times, Left halves it again, Space pauses
// and goes on. When the recording ends its last picture stays until the window is closed.
void WatchReplay(Game& game, FrameIo& io, Playback& playback);

// Watches the run in `file` in the game's own window, as --replay would, over the game that is
// running there (which stands still meanwhile, its sounds silent and its recording deaf to the
// watched run's numbers). Escape or F1 ends the watching. Returns false when the window was
// closed meanwhile, for the game to end too. A file that holds no run costs one line on `err`.
bool WatchRunInWindow(const std::filesystem::path& file, Presenter& presenter, SoundCues& heard,
                      std::ostream& err);
