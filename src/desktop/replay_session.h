#pragma once

#include <SFML/Graphics/RenderWindow.hpp>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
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
// A file in `folder` named `stem` and ".replay", or with "-2", "-3" and so on after the stem
// when that name is taken.
std::filesystem::path FreeReplayName(const std::filesystem::path& folder, const std::string& stem);

// Writes a recording all at once (a temporary file renamed over the old one) and says where in
// one line on `out`, or what went wrong in one line on `err`. Returns whether it was saved.
bool SaveReplay(const std::filesystem::path& path, const Replay& replay, std::ostream& out,
                std::ostream& err);

// A run to watch, read and checked as --verify checks it before anything opens: a file that
// holds no run, or a run without its first world's random numbers, is refused, with the one
// line to say in `error`.
ReplayRead ReadRunToWatch(const std::filesystem::path& path);

// A recorded run being watched. While it lives, every random number the game draws comes from
// the recording, exactly as --verify takes them: never from this machine's rand(), which is
// not the generator a run made on Windows drew from, nor knows the numbers other code took.
// The game's own recording hears none of them. Make the game that watches it after it, so
// that the first world is the run's too.
struct RunToWatch {
    Playback playback;
    DrawsFromPlayback draws{playback};

    explicit RunToWatch(const Replay& run) : playback(run) {}
};

// The game a recorded run is watched in: the run's seed, and its recorded moments for the
// clock (the run's own random numbers stand in for rand() while a RunToWatch lives).
StartOptions WatchOptions(const Replay& replay, StartOptions options);

// Plays a recorded run in the window at its own pace, with its sounds: the keyboard and the pads
// no longer steer. Right doubles the speed up to eight times, Left halves it again, Space pauses
// and goes on. When the recording ends its last picture stays until the window is closed.
void WatchReplay(Game& game, FrameIo& io, Playback& playback);

// Watches the run in `file` in the game's own window, as --replay would, over the game that is
// running there (which stands still meanwhile, its sounds silent and its recording deaf to the
// watched run's numbers). It hears the window through `windowEvents`. Escape or F1 ends the
// watching. Returns false when the window was closed meanwhile, for the game to end too. A file
// that holds no run costs one line on `err`.
bool WatchRunInWindow(const std::filesystem::path& file, Presenter& presenter, SoundCues& heard,
                      const std::function<std::optional<sf::Event>()>& windowEvents,
                      std::ostream& err);
