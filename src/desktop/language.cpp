/*
 * Checks language codes, lists the folders where translations may lie, and puts a language into
 * use. SpeakLanguage turns the setting into the languages to ask for, and what LoadLanguage makes
 * of them becomes the catalogue in use.
 */
#include "desktop/language.h"

#include "platform/translation.h"

bool IsLanguageCode(std::string_view code) {
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const std::size_t country = code.find('_');
    // Without an underscore country is npos, and substr then takes the whole code.
    const std::string_view language = code.substr(0, country);
    if (language.size() < 2 || language.size() > 3) return false;
    for (const char c : language) {
        if (!lower(c)) return false;
    }
    if (country == std::string_view::npos) return true;
    const std::string_view place = code.substr(country + 1);
    // pt_BR passes with its two capitals; pt_br and a bare pt_ do not.
    return place.size() == 2 && upper(place[0]) && upper(place[1]);
}

std::vector<std::filesystem::path> CatalogueFolders(const std::filesystem::path& executable,
                                                    const std::filesystem::path& installed) {
    std::vector<std::filesystem::path> folders;
    if (!executable.empty()) {
        // Beside the program (the build tree, the Windows zip), then where an installed game's
        // share/ is beside its bin/ or games/, wherever it was installed.
        folders.push_back(executable.parent_path() / "locale");
        folders.push_back(executable.parent_path().parent_path() / "share" / "locale");
    }
    if (!installed.empty()) folders.push_back(installed);
    return folders;
}

void SpeakLanguage(const std::string& setting, const std::vector<std::filesystem::path>& folders,
                   std::ostream& err) {
    // A set language is asked for alone; the system may name several.
    const std::vector<std::string> asked =
        setting.empty() ? SystemLanguages() : std::vector<std::string>{setting};
    UseCatalogue(LoadLanguage(asked, folders, err));
}
