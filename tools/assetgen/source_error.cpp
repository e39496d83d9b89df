/*
 * Common ground for the asset parsers: it loads a text file, cuts it into numbered lines of words
 * and converts single words to numbers. A line keeps both its words, for keyword lines, and its
 * raw text, for rows of pixels. Failures in loading and converting are thrown as SourceError,
 * which is why the converters take the path and line along with the word.
 */
#include "assetgen/source_error.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

namespace assetgen {

std::vector<SourceLine> splitSourceLines(std::string_view text) {
    std::vector<SourceLine> lines;
    int number = 0;
    std::size_t start = 0;
    // The comparison includes the end position, so empty text still gives one empty line, and
    // "a\n" gives two: "a" and an empty one.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string raw(text.substr(start, end - start));
        ++number;
        // A comment is a '#' at the start of a line or after a blank, so sharps like G#4
        // stay part of their note.
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
                raw.erase(i);
                break;
            }
        }
        // Dropping '\r' makes files with Windows line ends read the same. Leading blanks stay,
        // because they count towards a pixel row's width.
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) {
            raw.pop_back();
        }
        SourceLine line{number, raw, {}};
        std::istringstream words(raw);
        for (std::string word; words >> word;) {
            line.words.push_back(word);
        }
        lines.push_back(std::move(line));
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

int parseInt(const std::string& word, const std::string& path, int line, const char* what) {
    int value = 0;
    const char* last = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), last, value);
    // from_chars stops at the first character it cannot use, so "12x" converts to 12 with ptr
    // short of the end. The second test rejects it.
    if (ec != std::errc{} || ptr != last) {
        throw SourceError{path, line,
                          std::string(what) + " must be a whole number, not '" + word + "'"};
    }
    return value;
}

double parseNumber(const std::string& word, const std::string& path, int line, const char* what) {
    // std::from_chars for double is locale-free, so "0.5" means the same everywhere.
    double value = 0.0;
    const char* last = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), last, value);
    if (ec != std::errc{} || ptr != last) {
        throw SourceError{path, line, std::string(what) + " must be a number, not '" + word + "'"};
    }
    return value;
}

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw SourceError{path, 0, "cannot be read"};
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace assetgen
