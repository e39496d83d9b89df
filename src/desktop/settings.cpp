#include "desktop/settings.h"

#include "platform/atomic_file.h"
#include "platform/config_folder.h"
#include "platform/read_file.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVersionLine = "version 1";
constexpr std::size_t kLongestFile = 4096;  // a real one is a hundred bytes

std::string_view YesNo(bool value) { return value ? "yes" : "no"; }

std::optional<bool> ParseYesNo(std::string_view word) {
    if (word == "yes") return true;
    if (word == "no") return false;
    return std::nullopt;
}

}  // namespace

std::string FormatSettings(const Settings& settings) {
    std::string text = "# Tovalinn's settings. The game rewrites this file when one changes.\n";
    text += kVersionLine;
    text += "\nfullscreen ";
    text += YesNo(settings.fullscreen);
    text += "\npixel-perfect ";
    text += YesNo(settings.pixelPerfect);
    text += "\n";
    return text;
}

std::optional<Settings> ParseSettings(std::string_view text) {
    if (text.size() > kLongestFile) return std::nullopt;
    Settings settings;
    bool versionSeen = false, fullscreenSeen = false, pixelPerfectSeen = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
        if (line.empty() || line.front() == '#') continue;
        if (!versionSeen) {
            if (line != kVersionLine) return std::nullopt;
            versionSeen = true;
            continue;
        }
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, space);
        const std::optional<bool> value = ParseYesNo(line.substr(space + 1));
        if (!value) return std::nullopt;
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
    if (!versionSeen) return std::nullopt;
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
    if (file.problem == FileRead::Problem::Missing) return {};
    std::optional<Settings> settings;
    if (file.problem == FileRead::Problem::None) {
        settings = ParseSettings(file.bytes);
    } else if (file.problem != FileRead::Problem::TooLarge) {
        errors << "Tovalinn cannot read its settings file " << path << " (it " << file.error
               << "); it starts with the default settings.\n";
        return {};
    }
    if (!settings) {
        errors << "Tovalinn does not understand its settings file " << path
               << "; it starts with the default settings and leaves the file as it is.\n";
        return {};
    }
    return *settings;
}

bool SaveSettings(const fs::path& path, const Settings& settings, std::ostream& errors) {
    if (path.empty()) {
        errors << "Tovalinn has no configuration folder to keep its settings in.\n";
        return false;
    }
    const std::string problem = WriteFileAtomically(path, FormatSettings(settings));
    if (!problem.empty()) {
        errors << "Tovalinn could not save its settings to " << path << ": " << problem << "\n";
        return false;
    }
    return true;
}
