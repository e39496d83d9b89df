#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// A file read whole, or why it was not: the game reads only what it wrote itself (settings,
// recorded runs), and a path handed to it may name anything at all.
struct FileRead {
    enum class Problem { None, Missing, WrongStart, TooLarge, Other };
    std::string bytes;
    Problem problem = Problem::None;
    std::string error;  // what the problem is, in a few words: "is a folder"
};

// How long a pipe may send nothing before it is given up on: what another program pipes in
// may pause (a download, a slow disk), but a pipe that never sends must not hold the game.
inline constexpr std::chrono::milliseconds kPipePatience = std::chrono::seconds(10);

// Reads a file of at most `largest` bytes that begins with `start`. A folder, a device or a
// socket is refused before a byte is read; so is a file too large, as soon as it is seen to
// be, and one that begins otherwise, once `start`'s length has come. Pipes are read, but a
// pipe that sends nothing for `patience` ("sent nothing for 10 seconds") is given up on.
// Never throws.
FileRead ReadSmallFile(const std::filesystem::path& path, std::size_t largest,
                       std::string_view start = {},
                       std::chrono::milliseconds patience = kPipePatience);

// "is a folder", "cannot be opened (Permission denied)": why a path cannot be a file to
// write, or empty when it can (it is a file, or nothing is there yet and the nearest folder
// above it is a folder that may be written). Never throws.
std::string WhyNotAFileToWrite(const std::filesystem::path& path);
