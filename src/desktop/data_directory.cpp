/*
 * Finds a folder that holds files/ and makes it the working directory. The candidates are listed
 * in order of preference and the first that can be entered wins; a path that could not be found
 * out is empty throughout, and is left out or skipped.
 */
#include "desktop/data_directory.h"

#include <iostream>
#include <system_error>

#include "platform/translation.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

std::vector<fs::path> DataDirectoryCandidates(const fs::path& executable,
                                              const fs::path& installedDataDir) {
    std::vector<fs::path> candidates;
    std::error_code error;
    // With an error code given, an unreadable working directory yields an empty path instead of an
    // exception.
    candidates.push_back(fs::current_path(error));
    if (!executable.empty()) {
        candidates.push_back(executable.parent_path());
        // /opt/game/bin/tovalinn leads to /opt/game/share/tovalinn.
        candidates.push_back(executable.parent_path().parent_path() / "share" / "tovalinn");
    }
    if (!installedDataDir.empty()) candidates.push_back(installedDataDir);
    return candidates;
}

bool EnterDataDirectory(const std::vector<fs::path>& candidates) {
    for (const fs::path& directory : candidates) {
        std::error_code error;
        // The empty test comes first because an empty path joined with files would name the
        // current directory's own folder.
        if (directory.empty() || !fs::is_directory(directory / "files", error)) continue;
        fs::current_path(directory, error);
        if (!error) return true;
    }
    std::cerr << Tr("Tovalinn cannot find its files folder; it runs without pictures and "
                    "sounds.")
              << '\n';
    return false;
}

#ifdef _WIN32

fs::path ExecutablePath() {
    // Long enough for any path Windows gives; a longer one is cut off and not used.
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path that does not fit is cut to the buffer's size, and that size is returned as its
    // length.
    if (length == 0 || length >= path.size()) return fs::path();
    path.resize(length);
    return fs::path(path);
}

#else

fs::path ExecutablePath() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

#endif
