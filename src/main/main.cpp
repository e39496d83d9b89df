// Tovalinn: a tiny cave, a tiny heart, and things that crawl towards you.
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef TOVALINN_DATA_DIR
#define TOVALINN_DATA_DIR ""
#endif

#include "desktop/command_line.h"
#include "desktop/presenter.h"
#include "desktop/settings.h"
#include "main/data_directory.h"
#include "main/display.h"
#include "main/frame.h"
#include "main/game_state.h"
#include "main/player_options.h"
#include "main/record_keeper.h"
#include "main/records.h"
#include "main/replay.h"
#include "main/replay_session.h"
#include "media/sfml_compat.h"
#include "platform/read_file.h"
#include "world/random_draw.h"

namespace {

// The run as it goes, from the first random number on. F9 saves it so far; --record saves it
// all when the window closes.
struct RunRecording {
    RunRecorder recorder;
    std::filesystem::path recordTo;
    RecordKeeper* records = nullptr;  // the player's records, where there is a folder for them
    const Bindings* bindings = &DefaultBindings();  // which keys save the run

    RunRecording(unsigned seed, const std::filesystem::path& recordTo)
        : recorder(seed, recordTo.empty() ? "F9" : "--record"), recordTo(recordTo) {
        SetDrawObserver([this](int raw, int n) { recorder.Draw(raw, n); });
    }
    ~RunRecording() { SetDrawObserver({}); }
    RunRecording(const RunRecording&) = delete;
    RunRecording& operator=(const RunRecording&) = delete;

    void Listen(FrameIo& io) {
        io.ran = [this](const GameState& game, const FrameKeys& keys) {
            recorder.Frame(game, keys);
            if (records) records->See(game, recorder);
        };
        // Saving (F9) belongs to neither the rules nor the presenter.
        io.nextEvent = [this, next = io.nextEvent]() -> std::optional<sf::Event> {
            while (std::optional<sf::Event> event = next()) {
                const std::optional<KeyPress> press = KeyPressOf(*event);
                if (!press || !PressIsAction(*bindings, Action::SaveRun, *press)) return event;
                SaveSoFar();
            }
            return std::nullopt;
        };
    }

    bool SaveSoFar() {
        const std::filesystem::path folder = ReplayFolder();
        if (folder.empty()) {
            std::cerr << "tovalinn: could not save the run: there is no data folder\n";
            return false;
        }
        return SaveReplay(ReplayFileName(folder), recorder.Finished(), std::cout, std::cerr);
    }

    // A run that cannot go where --record said goes where F9 would have put it.
    void SaveAtTheEnd() {
        if (records) records->AtTheEnd(recorder);
        if (recordTo.empty()) return;
        if (!SaveReplay(recordTo, recorder.Finished(), std::cout, std::cerr)) (void)SaveSoFar();
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments.emplace_back(argv[i]);
    const CommandLine command = ParseCommandLine(arguments);
    if (!command.error.empty()) {
        std::cerr << "tovalinn: " << command.error << "\n"
                  << kUsage << "\nTry 'tovalinn --help' for more information.\n";
        return 2;
    }
    if (command.help) {
        std::cout << HelpText(SettingsPath(), ReplayFolder());
        return 0;
    }
    if (command.version) {
        std::cout << VersionText();
        return 0;
    }
    // Checking a run needs no display, no sound and none of the game's files.
    if (!command.verify.empty()) return VerifyReplayFile(command.verify, std::cout, std::cerr);
    // So does listing the records, each of whose runs is checked the same way first.
    if (command.records) return ShowRecords(RecordFolder(), std::cout, std::cerr);
    // A run to watch is read and checked before anything opens, so a bad file costs one line
    // and needs no display.
    std::optional<Replay> watched;
    if (!command.replay.empty()) {
        ReplayRead read = ReadRunToWatch(command.replay);
        if (!read.replay) {
            std::cerr << "tovalinn: " << command.replay.string() << ": " << read.error << "\n";
            return 2;
        }
        watched = std::move(read.replay);
    }
    // A run to record must have somewhere to go before it is played.
    if (!command.record.empty()) {
        if (const std::string why = WhyNotAFileToWrite(command.record); !why.empty()) {
            std::cerr << "tovalinn: cannot record the run in " << command.record.string() << ": "
                      << why << "\n";
            return 2;
        }
    }
    if (!DisplayAvailable()) {
        std::cerr << "Tovalinn needs a graphical display, and none could be opened.\n";
        return 1;
    }

    // The game moves into its data directory: a run to record is named from where it started.
    std::filesystem::path recordTo = command.record;
    if (!recordTo.empty()) {
        std::error_code error;
        if (const std::filesystem::path absolute = std::filesystem::absolute(recordTo, error);
            !error) {
            recordTo = absolute;
        }
    }
    EnterDataDirectory(DataDirectoryCandidates(ExecutablePath(), TOVALINN_DATA_DIR));

    const std::filesystem::path settingsPath = SettingsPath();
    const Settings settings = LoadSettings(settingsPath, std::cerr);
    StartOptions options;
    options.seed = static_cast<unsigned>(std::time(nullptr));
    options.fullscreen = settings.fullscreen && !command.windowed;
    // Watching, the run's own numbers and moments stand in for rand() and the clock.
    std::optional<RunToWatch> watching;
    std::optional<RunRecording> recording;
    if (watched) {
        watching.emplace(*watched);
        options = WatchOptions(*watched, options);
    } else {
        recording.emplace(options.seed, recordTo);
    }
    auto game = std::make_unique<GameState>(options);
    // Only a game that runs its rules alone lacks these; this one never does.
    GameState& state = *game;
    if (!state.window || !state.sheet) return 1;

    sf::RenderWindow& window = *state.window;
    const sf::Texture& sheet = *state.sheet;
    Presenter presenter(
        window, {kWindowWidth, kWindowHeight}, kWindowPosition, settings, options.fullscreen,
        [&window, &sheet](bool fullscreen, sf::Vector2u size, sf::Vector2i position) {
            if (fullscreen) {
                OpenFullscreenWindow(window);
            } else {
                OpenWindow(window, size, position);
            }
            ShowHeartIcon(window, sheet);
        },
        [&settingsPath](const Settings& changed) {
            (void)SaveSettings(settingsPath, changed, std::cerr);
        });
    FrameIo io = WindowIo(window, presenter);
    if (watching) {
        // Watching a run, the player's volumes hold as in play.
        state.sounds.musicLevel = static_cast<float>(settings.musicVolume) / 100.0f;
        state.sounds.effectsLevel = static_cast<float>(settings.effectsVolume) / 100.0f;
        WatchReplay(*game, io, watching->playback);
    } else {
        PlayerOptions playerOptions(state, presenter, [&settingsPath](const Settings& changed) {
            (void)SaveSettings(settingsPath, changed, std::cerr);
        });
        // Only a game played here keeps records; one watched never does.
        std::optional<RecordKeeper> keeper;
        if (const std::filesystem::path folder = RecordFolder(); !folder.empty()) {
            keeper.emplace(folder);
            recording->records = &*keeper;
            playerOptions.listRecords = [&keeper] { return keeper->Shown(); };
        }
        recording->bindings = &presenter.remembered.bindings;
        recording->Listen(io);
        playerOptions.saveRun = [&recording] { (void)recording->SaveSoFar(); };
        playerOptions.Listen(io);
        RunGame(*game, io);
        recording->SaveAtTheEnd();
        // The window goes at once; a run still being checked for records is finished after it.
        window.close();
        recording->records = nullptr;
    }
    window.close();
    game.reset();
    return 0;
}
