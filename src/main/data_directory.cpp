/*
 * Tries the working directory, the folders around the executable and the installed one, in that
 * order, and moves into the first that holds "files", because pictures and fonts load by relative
 * path.
 */
#include "main/data_directory.h"

#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

std::vector<fs::path> DataDirectoryCandidates(const fs::path& executable,
                                              const fs::path& installedDataDir) {
    std::vector<fs::path> candidates;
    std::error_code error;
    candidates.push_back(fs::current_path(error));
    if (!executable.empty()) {
        candidates.push_back(executable.parent_path());
        // An executable at /usr/bin/tovalinn gives /usr/share/tovalinn.
        candidates.push_back(executable.parent_path().parent_path() / "share" / "tovalinn");
    }
    if (!installedDataDir.empty()) candidates.push_back(installedDataDir);
    return candidates;
}

bool EnterDataDirectory(const std::vector<fs::path>& candidates) {
    for (const fs::path& directory : candidates) {
        std::error_code error;
        if (directory.empty() || !fs::is_directory(directory / "files", error)) continue;
        fs::current_path(directory, error);
        // A folder that cannot be entered gives way to the next candidate.
        if (!error) return true;
    }
    std::cerr << "Tovalinn cannot find its files folder; it runs without pictures and sounds."
              << std::endl;
    return false;
}

fs::path ExecutablePath() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    // An empty path makes DataDirectoryCandidates leave out both folders derived from it.
    return error ? fs::path() : path;
}
