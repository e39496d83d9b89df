#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// A mistake in one of the hand-written art or sound sources. Thrown by the parsers and
// reported by make_assets as "path:line: message" so the author can jump straight to it.
struct SourceError {
    std::string path;
    int line = 0;
    std::string message;

    std::string text() const { return path + ":" + std::to_string(line) + ": " + message; }
};

// One meaningful line of a source: comments (a "#" that starts a line or follows a blank,
// to the end of the line) are stripped and
// the words are split on blanks. Blank lines are kept so pixel rows can be counted exactly.
struct SourceLine {
    int number = 0;
    std::string raw;  // the line without its comment and trailing blanks
    std::vector<std::string> words;
};

std::vector<SourceLine> splitSourceLines(std::string_view text);

// Number parsing that reports the file and line of a bad value.
int parseInt(const std::string& word, const std::string& path, int line, const char* what);
double parseNumber(const std::string& word, const std::string& path, int line, const char* what);

// Reads a whole text file; an unreadable file is reported as a SourceError at line 0.
std::string readTextFile(const std::string& path);

}  // namespace assetgen
