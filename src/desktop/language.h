#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Which language the game speaks, and where it finds the translations: the player's choice on
// the options screen (kept in the settings), else the system's.

// The languages the options screen offers, in the order it goes round them: the system's first
// (an empty code), English, then each translation by its code.
struct LanguageChoice {
    const char* code;  // as the settings keep it
    const char* name;  // in its own language, as the screen shows it
};
inline constexpr LanguageChoice kLanguageChoices[] = {
    {"", ""},  // the system's: the screen names it in the language in use
    {"en", "English"}, {"de", "Deutsch"}, {"es", "Español"}, {"fr", "Français"}, {"ja", "日本語"},
};

// Whether the settings can keep `code` as a language: "fr", "pt_BR".
bool IsLanguageCode(std::string_view code);

// Where the catalogues are looked for: locale/ beside the program (the build tree, the Windows
// zip), share/locale beside the program's folder (an installed game, wherever it went), then
// the system's locale folder the game was built for.
std::vector<std::filesystem::path> CatalogueFolders(const std::filesystem::path& executable,
                                                    const std::filesystem::path& installed);

// Speaks the language set (empty: the system's) from now on, looking in `folders`; a catalogue
// that cannot be read costs one line on `err`, and the game speaks English.
void SpeakLanguage(const std::string& setting, const std::vector<std::filesystem::path>& folders,
                   std::ostream& err);
