/*
 * Turns the settings into text and back, and reads and writes the file that holds them.
 * LoadSettings reads the bytes, ParseSettings splits them into lines and picks the reader by the
 * first line, and for the second version ReadLine applies one line at a time to a Settings that
 * starts out with the defaults. FormatSettings writes only the second version, so the words it
 * puts on a line must stay the ones ReadLine accepts. Problems travel upwards as strings, and only
 * LoadSettings and SaveSettings print them.
 */
#include "desktop/settings.h"

#include <sstream>

#include "desktop/language.h"
#include "platform/atomic_file.h"
#include "platform/board_words.h"
#include "platform/config_folder.h"
#include "platform/read_file.h"
#include "platform/words.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVersion1 = "version 1";
constexpr std::string_view kVersion2 = "version 2";
constexpr std::size_t kLongestFile = 8192;  // a real one is under two kilobytes

std::string_view YesNo(bool value) { return value ? "yes" : "no"; }

std::optional<bool> ParseYesNo(std::string_view word) {
    if (word == "yes") return true;
    if (word == "no") return false;
    return std::nullopt;
}

// A whole number from 0 to 100 that `allowed` accepts.
std::optional<int> ParsePercent(std::string_view word, bool (*allowed)(int)) {
    // Three digits at most keep the sum far from overflowing. Leading zeros pass, so "050" reads
    // as 50, while a sign or a space is refused.
    if (word.empty() || word.size() > 3) return std::nullopt;
    int value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (!allowed(value)) return std::nullopt;
    return value;
}

// 70 passes; 75 does not, as it leaves 5 over a step of 10.
bool IsVolume(int value) { return value >= 0 && value <= 100 && value % kVolumeStep == 0; }
bool IsGameSpeed(int value) {
    for (const int speed : kGameSpeeds) {
        if (value == speed) return true;
    }
    return false;
}

// The index found here is also the action's place in the arrays of bindings.
std::optional<int> ActionNamed(std::string_view name) {
    for (int a = 0; a < kActionCount; ++a) {
        if (name == kActionNames[a].inFile) return a;
    }
    return std::nullopt;
}

std::optional<int> FamilyNamed(std::string_view name) {
    for (int f = 0; f < kPadFamilies; ++f) {
        if (name == kPadFamilyNames[f]) return f;
    }
    return std::nullopt;
}

// The lines of a file, without their ends, comments and blank lines.
std::vector<std::string_view> LinesOf(std::string_view text) {
    // These views point into `text`, whose characters must outlive them.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Takes the line and its newline away, or all that is left when the last line has none.
        // From "a\nbc" the newline is found at 1, two characters go and "bc" remains; the next
        // search finds no end and empties the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // This comes before the test for blank lines, so that a line holding only a carriage
        // return counts as blank. It also lets the version line match exactly.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
        if (line.empty() || line.front() == '#') continue;
        lines.push_back(line);
    }
    return lines;
}

// The first version: two lines, both understood or the file is not.
std::optional<Settings> ParseVersion1(const std::vector<std::string_view>& lines) {
    // A setting with no line keeps its default; lines[0] is the version, already checked by
    // ParseSettings.
    Settings settings;
    bool fullscreenSeen = false, pixelPerfectSeen = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, space);
        const std::optional<bool> value = ParseYesNo(line.substr(space + 1));
        if (!value) return std::nullopt;
        // A second line for the same key fails this test and the next, and so refuses the whole
        // file.
        if (key == "fullscreen" && !fullscreenSeen) {
            settings.fullscreen = *value;
            fullscreenSeen = true;
        } else if (key == "pixel-perfect" && !pixelPerfectSeen) {
            settings.pixelPerfect = *value;
            pixelPerfectSeen = true;
        } else {
            return std::nullopt;
        }
    }
    return settings;
}

// One line of the second version into `settings`: says why not, or nothing.
std::string ReadLine(std::string_view line, Settings& settings) {
    const std::vector<std::string_view> words = WordsOf(line);
    if (words.empty()) return "an empty line";
    const std::string_view name = words[0];
    const Settings defaults;
    if (name == "fullscreen" || name == "pixel-perfect" || name == "pause-on-focus-loss" ||
        name == "send-runs") {
        // A wrong number of words gives the same empty value as a wrong word, so one message
        // serves both.
        const std::optional<bool> value =
            words.size() == 2 ? ParseYesNo(words[1]) : std::optional<bool>();
        if (!value) return "wants yes or no";
        // The last arm takes whatever name is left, so a name added to the condition above needs
        // an arm of its own here, or it would change pauseOnFocusLoss.
        bool& setting = name == "fullscreen"      ? settings.fullscreen
                        : name == "pixel-perfect" ? settings.pixelPerfect
                        : name == "send-runs"     ? settings.sendRuns
                                                  : settings.pauseOnFocusLoss;
        setting = *value;
        return {};
    }
    if (name == "music-volume" || name == "effects-volume") {
        const std::optional<int> value =
            words.size() == 2 ? ParsePercent(words[1], IsVolume) : std::optional<int>();
        if (!value) return "wants 0 to 100 in steps of 10";
        (name == "music-volume" ? settings.musicVolume : settings.effectsVolume) = *value;
        return {};
    }
    if (name == "game-speed") {
        const std::optional<int> value =
            words.size() == 2 ? ParsePercent(words[1], IsGameSpeed) : std::optional<int>();
        if (!value) return "wants 100, 75 or 50";
        settings.gameSpeed = *value;
        return {};
    }
    if (name == "board") {
        if (words.size() != 2 || !IsBoardAddress(words[1])) return "wants a board's http address";
        settings.board = words[1];
        return {};
    }
    if (name == "name") {
        // Cut from the line and not from the words, so that a name may hold spaces: "name Red Fox"
        // gives "Red Fox". A line without a space would give the whole line here, but the count of
        // words below refuses it.
        const std::string_view player = line.substr(line.find(' ') + 1);
        if (words.size() < 2 || !IsPlayerName(player)) return "wants 1 to 24 characters";
        settings.playerName = player;
        return {};
    }
    if (name == "language") {
        if (words.size() != 2 || !IsLanguageCode(words[1])) return "wants a language, such as fr";
        settings.language = words[1];
        return {};
    }
    if (name == "key") {
        const std::optional<int> action = words.size() >= 2 ? ActionNamed(words[1]) : std::nullopt;
        if (!action) return "names no action";
        // A reference into `settings`: each slot is changed as soon as its word is read.
        auto& keys = settings.bindings.keys[*action];
        if (words.size() != 2 + kKeysPerAction) return "wants two keys (or none)";
        for (int slot = 0; slot < kKeysPerAction; ++slot) {
            const std::optional<KeyBinding> key = ParseKeyFileName(words[2 + slot]);
            if (!key || IsReservedKey(key->key)) {
                // The first slot may already hold a new key when the second turns out bad, so the
                // whole action goes back to its defaults instead of keeping half a line.
                keys = defaults.bindings.keys[*action];
                return "names a key the game cannot bind, " + std::string(words[2 + slot]);
            }
            keys[slot] = *key;
        }
        return {};
    }
    if (name == "pad") {
        const std::optional<int> family = words.size() >= 2 ? FamilyNamed(words[1]) : std::nullopt;
        if (!family) return "names no family of pads";
        const std::optional<int> action = words.size() >= 3 ? ActionNamed(words[2]) : std::nullopt;
        if (!action) return "names no action";
        // -1 stands for no button, which the file spells "none"; FormatSettings turns any negative
        // number back into that word.
        int button = -1;
        if (words.size() != 4) return "wants one button (or none)";
        if (words[3] != "none") {
            // ParsePercent serves here as a reader of small numbers, with 0 to 31 allowed.
            const std::optional<int> number = ParsePercent(words[3], [](int b) { return b < 32; });
            if (!number || IsReservedButton(static_cast<PadFamily>(*family), *number)) {
                return "names a button the game cannot bind";
            }
            button = *number;
        }
        settings.bindings.buttons[*family][*action] = button;
        return {};
    }
    return "is not a setting this game knows";
}

}  // namespace

// The version line has to come first after the comment, since ParseSettings chooses its reader by
// the first line that is neither blank nor a comment.
std::string FormatSettings(const Settings& settings) {
    std::string text = "# Tovalinn's settings. The game rewrites this file when one changes.\n";
    text += kVersion2;
    text += "\nfullscreen ";
    text += YesNo(settings.fullscreen);
    text += "\npixel-perfect ";
    text += YesNo(settings.pixelPerfect);
    text += "\nmusic-volume " + std::to_string(settings.musicVolume);
    text += "\neffects-volume " + std::to_string(settings.effectsVolume);
    text += "\npause-on-focus-loss ";
    text += YesNo(settings.pauseOnFocusLoss);
    text += "\ngame-speed " + std::to_string(settings.gameSpeed) + "\n";
    // Only once the player has set them: a file without them is as it always was.
    if (!settings.board.empty()) text += "board " + settings.board + "\n";
    if (!settings.playerName.empty()) text += "name " + settings.playerName + "\n";
    if (settings.sendRuns) text += "send-runs yes\n";
    if (!settings.language.empty()) text += "language " + settings.language + "\n";
    // Every action gets a line, even with its default keys. ReadLine wants exactly kKeysPerAction
    // words after the action's name, so each slot has to come out as one word.
    for (int a = 0; a < kActionCount; ++a) {
        text += "key " + std::string(kActionNames[a].inFile);
        for (const KeyBinding& key : settings.bindings.keys[a]) {
            text += ' ';
            text += KeyFileName(key);
        }
        text += "\n";
    }
    // Only the buttons moved from where they were made to be.
    const Bindings& defaults = DefaultBindings();
    for (int f = 0; f < kPadFamilies; ++f) {
        for (int a = 0; a < kActionCount; ++a) {
            const int button = settings.bindings.buttons[f][a];
            // A button left out here is read back as the default, so the round trip holds. An
            // action whose default button was taken away differs from it and is written as "none".
            if (button == defaults.buttons[f][a]) continue;
            text += "pad " + std::string(kPadFamilyNames[f]) + " " + kActionNames[a].inFile + " " +
                    (button < 0 ? std::string("none") : std::to_string(button)) + "\n";
        }
    }
    return text;
}

std::optional<Settings> ParseSettings(std::string_view text, std::vector<std::string>* problems) {
    if (text.size() > kLongestFile) return std::nullopt;
    const std::vector<std::string_view> lines = LinesOf(text);
    if (lines.empty()) return std::nullopt;
    if (lines[0] == kVersion1) return ParseVersion1(lines);
    if (lines[0] != kVersion2) return std::nullopt;
    // Starts from the defaults, so a setting that no line names keeps its own. When two good lines
    // name the same setting, the later one wins.
    Settings settings;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string why = ReadLine(lines[i], settings);
        if (!why.empty() && problems) {
            // What the file says is shown, but never as a terminal's control codes.
            // Appended rather than added: GCC 12 warns falsely about adding to a short literal.
            std::string problem = "\"";
            // At most 60 bytes of the line are quoted, so a very long one cannot flood the
            // message.
            problem += lines[i].substr(0, 60);
            problem += "\" ";
            problem += why;
            for (char& c : problem) {
                // The cast matters where char is signed: the bytes of an accented letter in UTF-8
                // would be negative, count as below 32 and turn into question marks.
                if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
            }
            problems->push_back(problem);
        }
    }
    return settings;
}

fs::path SettingsPath() {
    const fs::path folder = UserConfigFolder();
    if (folder.empty()) return {};
    return folder / "tovalinn" / "settings.txt";
}

Settings LoadSettings(const fs::path& path, std::ostream& errors) {
    if (path.empty()) return {};
    const FileRead file = ReadSmallFile(path, kLongestFile);
    // No file is the ordinary first start, so it costs no message.
    if (file.problem == FileRead::Problem::Missing) return {};
    std::optional<Settings> settings;
    std::vector<std::string> problems;
    if (file.problem == FileRead::Problem::None) {
        settings = ParseSettings(file.bytes, &problems);
    } else if (file.problem != FileRead::Problem::TooLarge) {
        errors << "Tovalinn cannot read its settings file " << path << " (it " << file.error
               << "); it starts with the default settings.\n";
        return {};
    }
    // A file that is too large also ends up here: it was read without a parse, so `settings` is
    // still empty and it gets the same message as one that makes no sense.
    if (!settings) {
        errors << "Tovalinn does not understand its settings file " << path
               << "; it starts with the default settings and leaves the file as it is.\n";
        return {};
    }
    for (const std::string& problem : problems) {
        errors << "Tovalinn's settings file " << path << ": the line " << problem
               << "; that setting keeps its default.\n";
    }
    return *settings;
}

bool SaveSettings(const fs::path& path, const Settings& settings, std::ostream& errors) {
    if (path.empty()) {
        errors << "Tovalinn has no configuration folder to keep its settings in.\n";
        return false;
    }
    // An empty string means it was written; otherwise it holds the reason.
    const std::string problem = WriteFileAtomically(path, FormatSettings(settings));
    if (!problem.empty()) {
        errors << "Tovalinn could not save its settings to " << path << ": " << problem << "\n";
        return false;
    }
    return true;
}

std::string ChosenLanguage(const std::filesystem::path& path) {
    // Takes the messages LoadSettings writes and is thrown away with them.
    std::ostringstream quiet;
    return LoadSettings(path, quiet).language;
}
