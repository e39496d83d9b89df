#include "ui/readme.h"

#include <SFML/System/Err.hpp>
#include <SFML/System/String.hpp>
#include <cstring>
#include <fstream>
#include <string>

#include "media/sfml_compat.h"

namespace {

constexpr unsigned kReadmeTextSize = 16;
constexpr float kReadmeStartY = 288;  // just below the window

// Bytes are Latin-1: every byte is its own code point, whatever the locale says.
sf::String Latin1(const char* text) {
    std::u32string codePoints;
    for (const char* c = text; *c != '\0'; ++c) {
        codePoints.push_back(static_cast<unsigned char>(*c));
    }
    return sf::String::fromUtf32(codePoints.begin(), codePoints.end());
}

}  // namespace

Readme::Readme(const sf::Font& font) : text(MakeText("", font, kReadmeTextSize)) {}

std::string TranslatedReadmeFile(const std::string& language) {
    return "files/readme." + language + ".txt";
}

void Readme::Load(const char* path, Encoding encoding) {
    buffer.fill('\0');
    std::ifstream file(path, std::ios::binary);
    // getline stops at the first colon (and swallows it), at the end of the file or when the
    // buffer is full, and always zero-terminates. A directory or unreadable file reads as empty.
    if (file) file.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()), ':');
    buffer.back() = '\0';
    // Say once which file let the readme down, as the media library does for the others. (A
    // file that starts with a colon was read; it just shows nothing.)
    if (file.gcount() == 0) {
        // The media library's error stream is buffered: flush, so the line shows at once.
        sf::err() << "Failed to read the readme \"" << path << "\"; the readme screen stays blank\n"
                  << std::flush;
    }

    if (encoding == Encoding::Utf8) {
        // A character the size limit cut in two is left out.
        const char* begin = buffer.data();
        const char* end = begin + std::strlen(begin);
        text.setString(sf::String::fromUtf8(begin, end));
    } else {
        text.setString(Latin1(buffer.data()));
    }
    text.setPosition({0, kReadmeStartY});
}

void Readme::Scroll() { text.move({0, -kReadmeScrollPerFrame}); }
