// Tovalinn: a tiny cave, a tiny heart, and things that crawl towards you.
#include <chrono>
#include <ctime>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef TOVALINN_DATA_DIR
#define TOVALINN_DATA_DIR ""
#endif
#ifndef TOVALINN_LOCALE_DIR
#define TOVALINN_LOCALE_DIR ""
#endif

#include "desktop/board_client.h"
#include "desktop/command_line.h"
#include "desktop/daily_session.h"
#include "desktop/data_directory.h"
#include "desktop/display.h"
#include "desktop/frame.h"
#include "desktop/game.h"
#include "desktop/language.h"
#include "desktop/player_options.h"
#include "desktop/presenter.h"
#include "desktop/recording_session.h"
#include "desktop/replay_session.h"
#include "desktop/run_sender.h"
#include "desktop/settings.h"
#include "media/sfml_compat.h"
#include "platform/read_file.h"
#include "platform/translation.h"
#include "recordings/run_recording.h"
#include "records/record_keeper.h"
#include "records/records.h"
#include "world/random_draw.h"

namespace {

// --board and --name are kept in the settings, which are written only when they change.
Settings LoadSettingsWithBoard(const CommandLine& command, const std::filesystem::path& path) {
    Settings settings = LoadSettings(path, std::cerr);
    const Settings before = settings;
    if (!command.board.empty()) settings.board = command.board;
    if (!command.name.empty()) settings.playerName = command.name;
    if (settings != before) (void)SaveSettings(path, settings, std::cerr);
    return settings;
}

// With a board chosen to send to, today's caves are the board's, with its ticket for the run;
// a board that cannot be reached costs one line, and the date's caves are played.
TodaysCaves CavesOfToday(const Settings& settings) {
    TodaysCaves byDate = CavesByDate(std::time(nullptr));
    if (settings.board.empty() || !settings.sendRuns) return byDate;
    const std::string key = PlayersBoardKey(BoardKeyPath(), std::cerr);
    if (key.empty()) return byDate;
    HttpLimits quick;
    quick.connect = std::chrono::seconds(3);
    quick.total = std::chrono::seconds(6);
    std::string why;
    if (std::optional<TodaysCaves> caves = AskForTicket(settings.board, key, why, quick)) {
        return *caves;
    }
    std::cerr << "tovalinn: "
              << Format(Tr("today's caves without a ticket ({1}): the date's caves"), {why})
              << "\n";
    return byDate;
}

}  // namespace

int main(int argc, char** argv) {
    // The game speaks the player's language from its first word: the one chosen on the options
    // screen, else the system's.
    const std::vector<std::filesystem::path> catalogueFolders =
        CatalogueFolders(ExecutablePath(), TOVALINN_LOCALE_DIR);
    SpeakLanguage(ChosenLanguage(SettingsPath()), catalogueFolders, std::cerr);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments.emplace_back(argv[i]);
    const CommandLine command = ParseCommandLine(arguments);
    if (!command.error.empty()) {
        std::cerr << "tovalinn: " << command.error << "\n"
                  << Tr(kUsage) << "\n"
                  << Tr("Try 'tovalinn --help' for more information.") << "\n";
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
    // And sending one to a board.
    if (!command.submit.empty()) {
        const Settings chosen = LoadSettingsWithBoard(command, SettingsPath());
        return SubmitRunFile(command.submit, chosen.board, chosen.playerName, BoardKeyPath(),
                             std::cout, std::cerr);
    }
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
            std::cerr << "tovalinn: "
                      << Format(Tr("cannot record the run in {1}: {2}"),
                                {command.record.string(), why})
                      << "\n";
            return 2;
        }
    }
    if (!DisplayAvailable()) {
        std::cerr << Tr("Tovalinn needs a graphical display, and none could be opened.") << "\n";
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
    const Settings settings = LoadSettingsWithBoard(command, settingsPath);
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
        // Today's caves are entered before the game carves its first world in them.
        if (command.daily) {
            const TodaysCaves caves = CavesOfToday(settings);
            recording->EnterTodaysCaves(caves, ReplayFolder());
            options.seed = caves.seed;
        }
    }
    auto game = std::make_unique<Game>(options);
    sf::RenderWindow& window = game->window;
    const sf::Texture& sheet = game->scene.sheet;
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
        game->sounds.musicLevel = static_cast<float>(settings.musicVolume) / 100.0f;
        game->sounds.effectsLevel = static_cast<float>(settings.effectsVolume) / 100.0f;
        WatchReplay(*game, io, watching->playback);
    } else {
        // New records and today's lives go to the board as they are kept, when so chosen.
        RunSender sender(BoardKeyPath());
        sender.Choose(settings.board, settings.playerName, settings.sendRuns);
        PlayerOptions playerOptions(
            *game, presenter, [&settingsPath, &sender](const Settings& changed) {
                sender.Choose(changed.board, changed.playerName, changed.sendRuns);
                (void)SaveSettings(settingsPath, changed, std::cerr);
            });
        // Only a game played here keeps records; one watched never does.
        std::optional<RecordKeeper> keeper;
        if (const std::filesystem::path folder = RecordFolder(); !folder.empty()) {
            keeper.emplace(folder);
            keeper->kept = [&sender](const Record& record) {
                sender.Send("the record " + RecordLabel(record.kind) + " " +
                                FormatRecordValue(record.kind, record.value),
                            record.file);
            };
            recording->records = &*keeper;
            playerOptions.listRecords = [&keeper] { return keeper->Shown(); };
        }
        recording->dailySaved = [&sender](const std::filesystem::path& file, const Replay& life) {
            sender.Send("today's run", file, life.ticket);
        };
        if (recording->daily) recording->daily->saved = recording->dailySaved;
        recording->bindings = &presenter.remembered.bindings;
        recording->Listen(io);
        playerOptions.saveRun = [&recording] { (void)recording->SaveSoFar(); };
        playerOptions.speak = [&catalogueFolders](const std::string& language) {
            SpeakLanguage(language, catalogueFolders, std::cerr);
        };
        playerOptions.findDaily = [&playerOptions] {
            return std::async(std::launch::async, CavesOfToday, playerOptions.Current());
        };
        playerOptions.startDaily = [&recording, &game](const TodaysCaves& caves) {
            recording->EnterTodaysCaves(caves, ReplayFolder());
            StartAfresh(*game, caves.seed);
        };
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
