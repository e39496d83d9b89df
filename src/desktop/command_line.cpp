/*
 * Turns the arguments into a CommandLine and writes the texts for --help and --version.
 * ParseCommandLine goes through the arguments once, stops at the first it cannot take, and
 * afterwards checks which options may stand together. Nothing is printed or run here: problems go
 * into `error`, and the caller must look there before acting on the other fields, as those parsed
 * earlier keep their values. HelpText gets both folders from its caller, so it only puts text
 * together.
 */
#include "desktop/command_line.h"

#include "desktop/board_client.h"
#include "platform/translation.h"

#ifndef TOVALINN_VERSION
// Used when the build defines no version. A definition has to be a string literal, because
// VersionText joins it to its neighbours at compile time.
#define TOVALINN_VERSION "unknown"
#endif

namespace {

// The options that take a file, as --record FILE or --record=FILE.
using FileField = std::filesystem::path CommandLine::*;
// Gives the field to fill as a pointer to member, or null for a name that takes no file, which
// lets one piece of parsing serve all four. An option added here also needs a place in the count
// of `runs` when it excludes the others.
FileField FileOption(const std::string& name) {
    if (name == "--record") return &CommandLine::record;
    if (name == "--replay") return &CommandLine::replay;
    if (name == "--verify") return &CommandLine::verify;
    if (name == "--submit") return &CommandLine::submit;
    return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine command;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Cut at the first '=' only, so "--record=a=b" names the file "a=b". Without any '=', find
        // gives npos and the whole argument is the name.
        const std::string name = argument.substr(0, argument.find('='));
        if (const auto file = FileOption(name)) {
            std::string value;
            // A shorter name means there was an '='. The value then comes from this argument, even
            // if it is empty, and the next argument is left alone.
            if (name.size() < argument.size()) {
                value = argument.substr(name.size() + 1);
            } else if (i + 1 < arguments.size()) {
                // Moving `i` on keeps the value from being parsed as an argument of its own. It is
                // taken as it stands: "--record --daily" records to a file called "--daily".
                value = arguments[++i];
            }
            // Catches "--record=", an empty argument and "--record" at the very end alike.
            if (value.empty()) {
                command.error = "option '" + name + "' needs a file";
                return command;
            }
            // The arguments arrive in UTF-8 on every system.
            command.*file = std::filesystem::path(std::u8string(value.begin(), value.end()));
            continue;
        }
        // Board and name are checked right here, so what reaches the settings has the right form.
        // When one is given twice, the last counts.
        if (name == "--board" || name == "--name") {
            std::string value;
            if (name.size() < argument.size()) {
                value = argument.substr(name.size() + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            }
            if (name == "--board" && !IsBoardAddress(value)) {
                command.error = "option '--board' needs an address, http://HOST[:PORT] or https://";
                return command;
            }
            if (name == "--name" && !IsPlayerName(value)) {
                command.error = "option '--name' needs 1 to 24 characters, no control characters";
                return command;
            }
            (name == "--board" ? command.board : command.name) = value;
            continue;
        }
        // From here the whole argument is compared and not `name`, so "--help=x" is no match and
        // ends as an unrecognized option.
        if (argument == "--help") {
            // Parsing goes on after --help and --version, so a bad argument later on still sets
            // `error` beside them.
            command.help = true;
        } else if (argument == "--version") {
            command.version = true;
        } else if (argument == "--windowed") {
            command.windowed = true;
        } else if (argument == "--records") {
            command.records = true;
        } else if (argument == "--daily") {
            // The length test sends a lone "-" to the branch below, where it is an unexpected
            // argument and not an option.
            command.daily = true;
        } else if (argument.size() > 1 && argument.front() == '-') {
            command.error = "unrecognized option '" + argument + "'";
            return command;
        } else {
            command.error = "unexpected argument '" + argument + "'";
            return command;
        }
    }
    // Each term is a bool that adds 0 or 1, so `runs` is the number of options given that claim
    // the whole run. --daily, --board and --name are left out because they can accompany one of
    // them.
    const int runs = !command.record.empty() + !command.replay.empty() + !command.verify.empty() +
                     command.records + !command.submit.empty();
    if (runs > 1) {
        // The most particular message wins: --records with --submit gives the first, --submit with
        // --replay the second, and the last remains for --record, --replay and --verify among
        // themselves.
        command.error =
            command.records ? "--records goes alone, without --record, --replay or --verify"
            : !command.submit.empty()
                ? "--submit goes alone, without --record, --replay, --verify or --records"
                : "--record, --replay and --verify go one at a time";
    } else if (command.daily && runs > 0 && command.record.empty()) {
        // --daily goes with --record: `runs` is 1 then, but `record` is filled and this branch is
        // passed by. With --verify, `record` is empty and the error is set.
        command.error =
            "--daily plays today's caves; it goes without --replay, --verify and --records";
    }
    return command;
}

// Each block below is a single source string handed to Tr, so changing one word changes the text
// that translations are tied to. An option or key added to the parser or the default bindings has
// to be added here by hand.
std::string HelpText(const std::filesystem::path& settingsPath,
                     const std::filesystem::path& replayFolder) {
    // TRANSLATORS: --help, in a terminal: lines of at most 79 columns, a full-width character
    // two. The options, the keys' names and the file names stay as they are.
    std::string text = std::string(Tr(kUsage)) + "\n";
    // TRANSLATORS: as above; the options column starts at column 20.
    text +=
        Tr("A tiny arcade game: find the tiny heart hidden in each small cave world.\n"
           "\n"
           "Options:\n"
           "  --windowed       start in a window, whatever the settings say\n"
           "  --daily          play today's caves, the same for everyone today: the\n"
           "                   first life counts and is saved as daily-DATE.replay\n"
           "  --record FILE    play, and save the whole run in FILE at the end\n"
           "  --replay FILE    watch a saved run: Right faster, Left slower,\n"
           "                   Space pause; nothing steers\n"
           "  --verify FILE    check a saved run without a window or sound; exit\n"
           "                   status 0 the same run, 1 a different one, 2 no run\n"
           "  --records        list the best lives kept as records, each run played\n"
           "                   back first, and exit\n"
           "  --submit FILE    send a saved run to the board; exit status 0 counted,\n"
           "                   1 refused or not reached, 2 no run, board or name\n"
           "  --board URL      the board runs go to (kept in the settings)\n"
           "  --name NAME      the name they go under, 1 to 24 characters (kept)\n"
           "A board is sent the name, a key the game makes and keeps, and the run:\n"
           "nothing else, and nothing at all unless a board is set and Send runs is\n"
           "on (the options screen) or --submit is run.\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n");
    // TRANSLATORS: as above.
    text +=
        Tr("Keys:\n"
           "  arrows or W A S D  walk\n"
           "  1                  on the title screen: start\n"
           "  2                  on the title screen: read the readme\n"
           "  M                  sound off or on\n"
           "  Escape             pause or go on\n"
           "  R                  a new world in the next biome\n"
           "  F11 or Alt+Enter   the whole screen or a window\n"
           "  F10                pixel-perfect: whole-number sizes between black bars\n"
           "  F9                 save the run so far\n"
           "  F1                 options: keys and pad buttons, volumes, game speed,\n"
           "                     pause when the window is left\n"
           "These are the keys as the game comes; the options screen moves any of\n"
           "them but F1, F10 and F11.\n"
           "\n");
    // TRANSLATORS: as above.
    text +=
        Tr("Gamepads: the D-pad or the left stick walks; A (Cross, B on a Switch pad)\n"
           "is 1, Y (Triangle, X) is 2, Start (Options, +) pauses, Back (Share, -)\n"
           "turns the sound off and on, the left shoulder is R. Both sticks pressed\n"
           "in together open the options.\n"
           "\n");
    // An empty path is how the caller says there is no such folder; the text then says so and does
    // not end in a blank line where the path would stand.
    if (settingsPath.empty()) {
        text += Tr("Settings: none are kept, as there is no configuration folder.");
        text += "\n";
    } else {
        // The path is added outside Tr, so the translated sentence stays the same for every
        // player.
        text += Tr("Settings (the picture, the options and the keys) are kept in");
        text += "\n  " + settingsPath.string() + "\n";
    }
    // Handled apart from the settings, since either folder can be missing without the other.
    if (replayFolder.empty()) {
        text += Tr("Runs saved with F9: nowhere, as there is no data folder.");
        text += "\n";
    } else {
        text += Tr("Runs saved with F9 go to");
        text += "\n  " + replayFolder.string() + "\n";
    }
    return text;
}

// Goes out untranslated, unlike the help text, and is one literal built from adjacent pieces, with
// the version in the first line.
std::string VersionText() {
    return "Tovalinn " TOVALINN_VERSION
           "\n"
           "Copyright (c) 2026 The Tovalinn team\n"
           "MIT License: you may use, copy, change and share it freely. There is NO WARRANTY.\n";
}
