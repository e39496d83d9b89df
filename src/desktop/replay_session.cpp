/*
 * Names, saves and reads recorded runs, and plays them back in the game's window. To watch one,
 * WatchRunInWindow() checks the file, silences the waiting game and builds a second game without a
 * window from the run's seed. WatchReplay() then drives that game with the recorded keys and
 * times, while its pictures and events go through the presenter that the waiting game uses.
 */
#include "desktop/replay_session.h"

#include <algorithm>
#include <system_error>

#include "media/sfml_compat.h"
#include "platform/atomic_file.h"
#include "platform/config_folder.h"
#include "platform/local_time.h"
#include "platform/translation.h"

namespace {

// Speeds double from 1, so the steps are 1, 2, 4 and 8.
constexpr int kFastestReplay = 8;

}  // namespace

std::filesystem::path ReplayFolder() {
    const std::filesystem::path data = UserDataFolder();
    // An empty path tells the caller that there is nowhere to keep runs.
    if (data.empty()) return {};
    return data / "tovalinn" / "replays";
}

std::filesystem::path ReplayFileName(const std::filesystem::path& folder, const std::tm& local) {
    char stamp[32];
    // When strftime returns 0 the buffer's contents are unspecified, so it is made an empty string
    // before use.
    if (std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local) == 0) stamp[0] = '\0';
    return FreeReplayName(folder, stamp);
}

std::filesystem::path FreeReplayName(const std::filesystem::path& folder, const std::string& stem) {
    const auto taken = [](const std::filesystem::path& path) {
        std::error_code error;  // a folder that cannot be looked into is found out by the save
        // Looks at a link itself and not at its target, so a link that leads nowhere still counts
        // as taken.
        const std::filesystem::file_type type = std::filesystem::symlink_status(path, error).type();
        return !error && type != std::filesystem::file_type::not_found;
    };
    std::filesystem::path path = folder / (stem + kReplayExtension);
    // A taken "run" is followed by "run-2", "run-3" and so on; the search ends at "run-9999",
    // which is returned without being looked up.
    for (int again = 2; taken(path) && again < 10000; ++again)
        path = folder / (stem + "-" + std::to_string(again) + kReplayExtension);
    return path;
}

std::filesystem::path ReplayFileName(const std::filesystem::path& folder) {
    return ReplayFileName(folder, LocalTimeOf(std::time(nullptr)));
}

bool SaveReplay(const std::filesystem::path& path, const Replay& replay, std::ostream& out,
                std::ostream& err) {
    // An empty string means the file was written; otherwise it holds the reason for the message.
    const std::string problem = WriteFileAtomically(path, EncodeReplay(replay));
    if (!problem.empty()) {
        err << "tovalinn: "
            << Format(Tr("could not save the run in {1}: {2}"), {path.string(), problem}) << "\n";
        return false;
    }
    // At once, even into a file or a pipe: a player or a script waits for this line.
    out << "Saved the run (" << FrameNumber(replay.frames) << " frames) in " << path.string()
        << "\n";
    out.flush();
    return true;
}

ReplayRead ReadRunToWatch(const std::filesystem::path& path) {
    ReplayRead read = ReadReplayFile(path);
    // A file can be read well and still hold a run that cannot start. The replay is then dropped,
    // so a caller has a replay only when there is no error.
    if (read.replay) read.error = WhyNoFirstWorld(*read.replay);
    if (!read.error.empty()) read.replay.reset();
    return read;
}

StartOptions WatchOptions(const Replay& replay, StartOptions options) {
    options.seed = replay.seed;
    // The clock follows the recording: WatchReplay() sets the time before each frame.
    options.scriptedTime = true;
    return options;
}

void WatchReplay(Game& game, FrameIo& io, Playback& playback) {
    GameState& state = game.state;
    int speed = 1;
    bool paused = false;
    int drawnUnshown = 0;

    io.readKeys = [&playback] { return KeysOf(playback); };
    // The player may look at another window meanwhile; the run must not react to a loss of focus
    // that is not part of it.
    io.hasFocus = [] { return true; };
    io.nextEvent = [&speed, &paused, next = io.nextEvent]() -> std::optional<sf::Event> {
        while (std::optional<sf::Event> event = next()) {
            const std::optional<KeyPress> press = KeyPressOf(*event);
            if (!press) return event;
            if (press->key == sf::Keyboard::Key::Right) {
                speed = std::min(speed * 2, kFastestReplay);
            } else if (press->key == sf::Keyboard::Key::Left) {
                speed = std::max(speed / 2, 1);
            } else if (press->key == sf::Keyboard::Key::Space) {
                paused = !paused;
            } else {
                return event;
            }
        }
        return std::nullopt;
    };
    // Faster means more frames of the run for each picture shown.
    const auto show = io.present;
    io.present = [&speed, &drawnUnshown, show] {
        // At speed 4, three frames return here at once and the fourth is shown. The wait for the
        // pace lies in show(), so the skipped frames cost only their own work.
        if (++drawnUnshown < speed) return;
        drawnUnshown = 0;
        show();
    };

    bool more = true;
    bool overlaid = state.screen != ScreenState::Playing;  // the last frame drew title or readme
    while (!state.quit) {
        // Moves on before the keys and the moment of the frame are read. Once the run is over,
        // more stays false and the playback is not asked again.
        if (!paused && more) more = playback.NextFrame();
        if (!paused && more) {
            state.time.now = MomentOf(playback);
            overlaid = state.screen != ScreenState::Playing;
            RunFrame(game, io);
            continue;
        }
        // Paused, or the run is over: the last frame's picture stays on the screen, drawn again
        // and shown at the game's pace, so that F10 and F11 act on it at once, as in play.
        while (const std::optional<sf::Event> event = io.nextEvent()) {
            // RunFrame() is not called here, so a close request has to be handled in this loop.
            // Asking for events also lets Space end the pause.
            if (IsCloseRequest(*event)) state.quit = true;
        }
        if (state.quit) break;
        DrawPicture(game.scene, state, overlaid, io.target());
        drawnUnshown = 0;
        show();
    }
}

// Returns false only when the window itself was closed. A file that cannot be watched is reported
// and returns true, so the waiting game goes on.
bool WatchRunInWindow(const std::filesystem::path& file, Presenter& presenter, SoundCues& heard,
                      const std::function<std::optional<sf::Event>()>& windowEvents,
                      std::ostream& err) {
    const ReplayRead read = ReadRunToWatch(file);
    if (!read.replay) {
        err << "tovalinn: " << file.string() << ": " << read.error << "\n";
        return true;
    }
    const Replay& run = *read.replay;
    const float musicLevel = heard.musicLevel, effectsLevel = heard.effectsLevel;
    // The levels were copied first: the watched game plays at them, and the waiting one gets them
    // back at the end.
    heard.musicLevel = heard.effectsLevel = 0;
    heard.SetVolumes(true);

    bool windowClosed = false;
    {
        RunToWatch watching(run);
        StartOptions options;
        options.openWindow = false;
        auto watched = std::make_unique<Game>(WatchOptions(run, options));
        watched->sounds.musicLevel = musicLevel;
        watched->sounds.effectsLevel = effectsLevel;
        FrameIo io;
        io.nextEvent = [&presenter, &windowEvents, &windowClosed]() -> std::optional<sf::Event> {
            while (std::optional<sf::Event> event = windowEvents()) {
                if (presenter.TakeEvent(*event)) continue;
                // Escape and F1 also end the watching by a close request, so only this flag tells
                // a closed window from a player who wants to return to the game.
                if (IsCloseRequest(*event)) windowClosed = true;
                const std::optional<KeyPress> press = KeyPressOf(*event);
                const bool done = press && (press->key == sf::Keyboard::Key::Escape ||
                                            press->key == sf::Keyboard::Key::F1);
                if (done) return CloseRequest();
                return event;
            }
            return std::nullopt;
        };
        io.target = [&presenter]() -> sf::RenderTarget& { return presenter.Target(); };
        io.present = [&presenter] { presenter.Present(); };
        WatchReplay(*watched, io, watching.playback);
        // The watched game goes first, while the playback and the handlers it ran with still
        // exist.
        watched.reset();
    }
    heard.musicLevel = musicLevel;
    heard.effectsLevel = effectsLevel;
    return !windowClosed;
}
