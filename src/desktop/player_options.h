#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "desktop/daily_session.h"
#include "desktop/frame.h"
#include "desktop/game.h"
#include "desktop/gamepads.h"
#include "desktop/options_screen.h"
#include "desktop/presenter.h"

// What the player chose, put to work beside the game: the bindings turn keys and buttons into
// the frame's keys, the volumes and the speed reach the sounds and the clocks, and the options
// screen opens over the picture. The rules never learn of any of it; a run without a settings
// file that never opens the screen is the game as it was made.
struct PlayerOptions {
    Game& game;
    Presenter& presenter;  // holds the settings as they are remembered
    std::function<void(const Settings&)> save;
    OptionsScreen screen;
    Gamepads gamepads;
    bool pauseWanted = false;  // the screen opened during play: pause with the next frame
    bool saveHeldBefore = false;
    // The keys held when the screen closed, not heard until let go: the Escape that closed it
    // must not go on to pause or resume the game. A key pressed after the close is heard at
    // once, in the very next frame.
    FrameKeys heldAtClose;
    FrameKeys heardLast;  // the keys and pads as this frame read them, the screen up or not
    // A pad's button bound to saving the run, pressed.
    std::function<void()> saveRun;
    // Where the keys, the pads and the focus are read: the real ones, or a test's script.
    KeyQuestion keyHeld = KeyIsHeld;
    std::function<PadReadings()> readPads = ReadJoysticks;
    // Where a record being watched hears the window: straight from it, past the game's own
    // keys (F9 saves the game's run, not the one watched), or a test's script.
    std::function<std::optional<sf::Event>()> watchEvents;
    // The player's records as the screen lists them, asked for each time it opens; may be empty.
    std::function<std::vector<ShownRecord>()> listRecords;
    // Today's caves chosen on the screen: where they come from (at once by the date, or from a
    // board asked on a thread of its own, so that no frame waits), and what starts a run in them,
    // between two frames once they are here. The screen says it is finding them until then. May
    // be empty, and then the row does nothing.
    std::function<std::future<TodaysCaves>()> findDaily;
    std::function<void(const TodaysCaves&)> startDaily;
    // Speaks the language chosen (empty: the system's) from now on; may be empty.
    std::function<void(const std::string&)> speak;
    std::future<TodaysCaves> dailyComing;  // asked for, not here yet

    PlayerOptions(Game& game, Presenter& presenter, std::function<void(const Settings&)> save);

    const Settings& Current() const { return presenter.remembered; }
    // The settings put to work: at start-up, and after the screen changed them.
    void Apply(const Settings& before, const Settings& after);
    // The frame's keys, pads and events go through the options from now on.
    void Listen(FrameIo& io);

private:
    FrameKeys ReadKeys();
    void ShowPictureSettings();
    void AfterScreen(bool wasOpen);
    bool PauseWanted(bool focused);
    void StartDailyWhenFound();
};
