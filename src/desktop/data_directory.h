#pragma once

#include <filesystem>
#include <vector>

// The game opens its pictures, sounds and texts as files/... relative to the working directory.
// So that it starts from a file manager, another directory or an installed package alike, it
// first moves into the first of these that holds a files/ folder: the current directory, the
// one beside the executable, the data directory of the prefix the program is installed in
// (bin/../share/tovalinn), and the data directory chosen when the game was built.
std::vector<std::filesystem::path> DataDirectoryCandidates(
    const std::filesystem::path& executable, const std::filesystem::path& installedDataDir);

// Changes into the first candidate that has files/. Returns false, after one line on standard
// error, when none has; the game then runs on with empty pictures and sounds.
bool EnterDataDirectory(const std::vector<std::filesystem::path>& candidates);

// Where this program's executable lies.
std::filesystem::path ExecutablePath();
