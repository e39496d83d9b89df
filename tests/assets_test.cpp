// The shipped pictures, sounds, font and readme: they must be what the generator makes from
// the sources in tools/, and they must fit the way the game uses them.
#ifdef TOVALINN_HAS_ASSETGEN

#include <gtest/gtest.h>

#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Text.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "assetgen/asset_set.hpp"
#include "assetgen/source_error.hpp"
#include "assetgen/sprite_sheet.hpp"
#include "assetgen/title_picture.hpp"
#include "assetgen/tune.hpp"
#include "media/sfml_compat.h"

namespace {

// At 16 pixels a cell, the 64 x 96 sheet holds 4 columns and 6 rows, 24 cells.
constexpr unsigned kCell = 16;
constexpr unsigned kSheetWidth = 64;
constexpr unsigned kSheetHeight = 96;
constexpr unsigned kWindowWidth = 512;
constexpr unsigned kReadmeTextSize = 16;

// A failed load is recorded without ending the test, and the image is returned all the same.
// Callers therefore assert its size before they read a pixel.
sf::Image loadImage(const std::string& path) {
    sf::Image image;
    EXPECT_TRUE(image.loadFromFile(path)) << path;
    return image;
}

// Compares every pixel, reporting only the first difference.
void expectSamePixels(const sf::Image& committed, const sf::Image& generated, const char* what) {
    // The loops below take their range from the committed picture, so a smaller generated one
    // would be read outside its edges. The assertion returns from this helper only, not from the
    // test that called it.
    ASSERT_EQ(committed.getSize(), generated.getSize()) << what;
    for (unsigned y = 0; y < committed.getSize().y; ++y) {
        for (unsigned x = 0; x < committed.getSize().x; ++x) {
            if (PixelAt(committed, x, y) != PixelAt(generated, x, y)) {
                // FAIL() returns from the function, which has to be void for that; a wholly
                // different picture gives one message instead of thousands.
                FAIL() << what << " differs from its source at (" << x << "," << y
                       << "): run the 'assets' target and commit the result";
            }
        }
    }
}

TEST(SpriteSheet, CommittedSheetIsWhatTheSourcesMake) {
    // The generator gets the working directory as its root, so the test has to be started from the
    // folder its sources are found under.
    const sf::Image generated = assetgen::makeSpriteSheet(".");
    expectSamePixels(loadImage(assetgen::kSpriteFile), generated, assetgen::kSpriteFile);
}

TEST(SpriteSheet, EveryCellIsDrawnOnATransparentSheet) {
    const sf::Image sheet = loadImage(assetgen::kSpriteFile);
    ASSERT_EQ(sheet.getSize(), sf::Vector2u(kSheetWidth, kSheetHeight));
    bool anyTransparent = false;
    for (unsigned row = 0; row < kSheetHeight / kCell; ++row) {
        for (unsigned column = 0; column < kSheetWidth / kCell; ++column) {
            int visible = 0;
            for (unsigned y = 0; y < kCell; ++y) {
                for (unsigned x = 0; x < kCell; ++x) {
                    const std::uint8_t alpha =
                        PixelAt(sheet, column * kCell + x, row * kCell + y).a;
                    // Visible pixels are counted for each cell, transparency once for the whole
                    // sheet. A sheet saved with an opaque background would pass every cell's
                    // count, and only the flag would show it.
                    visible += alpha > 0 ? 1 : 0;
                    anyTransparent = anyTransparent || alpha == 0;
                }
            }
            EXPECT_GT(visible, 0) << "cell (" << column << "," << row << ") is empty";
        }
    }
    EXPECT_TRUE(anyTransparent);
}

TEST(TitlePicture, CommittedPictureIsWhatTheSourcesMake) {
    // The title is built from a freshly made sheet, not the committed one, so an outdated sheet
    // file fails its own test and not this one.
    const sf::Image sheet = assetgen::makeSpriteSheet(".");
    const sf::Image generated = assetgen::makeTitlePicture(".", sheet);
    expectSamePixels(loadImage(assetgen::kTitleFile), generated, assetgen::kTitleFile);
}

TEST(TitlePicture, StaysDarkWhereTheWhiteTitleTextIsDrawn) {
    const sf::Image title = loadImage(assetgen::kTitleFile);
    ASSERT_EQ(title.getSize(), sf::Vector2u(kWindowWidth, 288u));
    // The text starts at y=96 and is at most 21 characters of 16 px wide at size 32.
    constexpr unsigned kTextRight = 340;
    // From here to the bottom edge the area is 340 x 192 = 65280 pixels; the size asserted above
    // keeps all of them inside the picture.
    constexpr unsigned kTextTop = 96;
    double sum = 0.0;
    double brightest = 0.0;
    unsigned count = 0;
    for (unsigned y = kTextTop; y < title.getSize().y; ++y) {
        for (unsigned x = 0; x < kTextRight; ++x) {
            const sf::Color c = PixelAt(title, x, y);
            // The weights add up to 1, so luma stays on the 0..255 scale of the channels. Full
            // green alone gives about 150 and would break the limit for the brightest pixel, while
            // full red gives about 76.
            const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            sum += luma;
            brightest = std::max(brightest, luma);
            ++count;
        }
    }
    // The average alone would let a small glare through: one white pixel among 65280 raises it by
    // only 0.004. The limit on the brightest pixel covers that case.
    EXPECT_LT(sum / count, 40.0) << "the text area is too bright on average";
    EXPECT_LT(brightest, 128.0) << "a bright spot behind the text would swallow letters";
}

struct SoundCase {
    const char* file;
    // The shortest length is allowed and the longest is not: the range is checked as min <=
    // seconds < max.
    double minSeconds;
    double maxSeconds;
};

TEST(Sounds, LoadWithTheRightLengthAndLevel) {
    const SoundCase cases[] = {{"files/mysterious-tiny-world.ogg", 30.0, 90.0},
                               {"files/fanfare.ogg", 1.5, 3.0},
                               {"files/ohno.ogg", 1.0, 2.0},
                               {"files/coin.ogg", 0.01, 0.4}};
    for (const SoundCase& sound : cases) {
        SCOPED_TRACE(sound.file);
        sf::SoundBuffer buffer;
        // A file that does not load ends the whole test, so the sounds after it in the list go
        // unchecked until it is mended.
        ASSERT_TRUE(buffer.loadFromFile(sound.file));
        const double seconds = buffer.getDuration().asSeconds();
        EXPECT_GE(seconds, sound.minSeconds);
        EXPECT_LT(seconds, sound.maxSeconds);
        const std::int16_t* samples = buffer.getSamples();
        const std::size_t count = buffer.getSampleCount();
        // An empty buffer would make the mean below a division by zero.
        ASSERT_GT(count, 0u);
        double sumSquares = 0.0;
        int peak = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // Widened to int because a sample of -32768 has a magnitude that 16 bits cannot hold.
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
            // Summed as double: a loud sample's square is near 1.07 thousand million, so a handful
            // of them would overflow an int.
            sumSquares += static_cast<double>(samples[i]) * samples[i];
        }
        // Dividing by 32768 puts the level on a scale of 0 to 1. The limits below, 0.10 and 0.22,
        // are then root mean squares of about 3277 and 7209 in sample units, taken over all
        // channels together.
        const double rms = std::sqrt(sumSquares / count) / 32768.0;
        EXPECT_LT(peak, 32000) << "too close to clipping";
        // All four are mixed to about the same loudness so none jumps out of the others.
        EXPECT_GT(rms, 0.10);
        EXPECT_LT(rms, 0.22);
    }
}

TEST(Sounds, MusicLoopsWithoutAClick) {
    sf::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromFile("files/mysterious-tiny-world.ogg"));
    const std::int16_t* samples = buffer.getSamples();
    const std::size_t count = buffer.getSampleCount();
    const unsigned channels = buffer.getChannelCount();
    // More than two samples a channel, so the first and the last are different samples and the
    // indices below stay in range.
    ASSERT_GT(count, 2u * channels);
    // Going from the last sample back to the first must be a step like any other.
    for (unsigned c = 0; c < channels; ++c) {
        // Channels are interleaved, so channel c starts at samples[c] and ends at samples[count -
        // channels + c]. In a stereo buffer of 1000 samples, channel 1 compares samples 1 and 999.
        const int seam = std::abs(samples[c] - samples[count - channels + c]);
        EXPECT_LT(seam, 3000) << "channel " << c;
    }
}

TEST(Font, LoadsAndDrawsLowercaseAndPunctuation) {
    sf::Font font;
    ASSERT_TRUE(OpenFont(font, "files/digi.ttf"));
    for (const char c : std::string("agyz.,!?-'()AZ09")) {
        SCOPED_TRACE(std::string(1, c));
        // Going through unsigned char keeps a byte above 127 from becoming a huge code point where
        // char is signed.
        const sf::Glyph& glyph = font.getGlyph(static_cast<char32_t>(static_cast<unsigned char>(c)),
                                               kReadmeTextSize, false);
        // Both are checked because a blank glyph can still move the pen: an advance alone does not
        // prove that anything is drawn.
        EXPECT_GT(RectSize(glyph.bounds).x, 0.0f);
        EXPECT_GT(glyph.advance, 0.0f);
    }
}

TEST(Readme, IsPlainAsciiWithoutColonsAndFitsTheWindow) {
    // Binary mode keeps carriage returns from being translated away on some platforms, so the byte
    // check below can see them.
    std::ifstream in("files/readme.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    EXPECT_LE(text.size(), 13000u);
    // The readme screen stops at the first colon, so one would cut the text short.
    EXPECT_EQ(text.find(':'), std::string::npos);
    for (const char c : text) {
        // Newline is the only control character let through, so tabs and carriage returns fail.
        // The byte is reported as a number since it may not be printable.
        EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << "byte " << static_cast<int>(c);
    }

    sf::Font font;
    ASSERT_TRUE(OpenFont(font, "files/digi.ttf"));
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const sf::Text shown = MakeText(line, font, kReadmeTextSize);
        // The bounds may start to the right of the text's origin, so the right edge is the left
        // offset plus the width; the width alone could pass a line that runs over.
        EXPECT_LT(RectPosition(shown.getLocalBounds()).x + RectSize(shown.getLocalBounds()).x,
                  kWindowWidth)
            << "line " << number << " is too wide: " << line;
    }
}

// ---- malformed sources ------------------------------------------------------------------

struct BadSource {
    const char* name;
    std::function<void(const std::string&)> parse;
    std::string text;
    // The line the error must name. It can be one past the last when a fault shows only at the
    // end: the five-line sheet with an undrawn cell expects 6.
    int line;
    const char* complaint;
};

// These wrappers drop the parsers' results, so the three fit one signature, and they give the file
// name that the expected messages start with.
void parseSheet(const std::string& text) { assetgen::buildSpriteSheet(text, "bad.txt"); }
void parseTune(const std::string& text) { assetgen::parseTune(text, "bad.txt"); }
void parseTitle(const std::string& text) { assetgen::parseTitlePlan(text, "bad.txt"); }

const std::string kTinySheetHead = "sheet 2 2 2\ncolor . 0 0 0 0\ncolor K 1 2 3\ncell 0 0\n";
const std::string kTuneHead = "tempo 120\nbeats 4\nloop no\n";
const std::string kVoice =
    "voice a wave=square vol=0.3 attack=0 decay=0.1 sustain=0.5 release=0.1\n";

TEST(MalformedSources, AreRejectedNamingFileAndLine) {
    const BadSource cases[] = {
        {"unknown palette character", parseSheet, kTinySheetHead + "K.\n.Q\n", 6,
         "unknown palette character 'Q'"},
        {"row of the wrong width", parseSheet, kTinySheetHead + "K.\nK..\n", 6, "3 pixels wide"},
        {"cell cut short", parseSheet, kTinySheetHead + "K.", 4, "1 of 2 rows"},
        {"cell never drawn", parseSheet, "sheet 4 2 2\ncolor . 0 0 0 0\ncell 0 0\n..\n..\n", 6,
         "cell (1,0) is never drawn"},
        {"bad note name", parseTune, kTuneHead + kVoice + "notes a C4:1 H4:1\n", 5,
         "bad note name 'H4'"},
        {"note without a length", parseTune, kTuneHead + kVoice + "notes a C4\n", 5, "NAME:BEATS"},
        {"voice missing a field", parseTune,
         kTuneHead + "voice a wave=square attack=0 decay=0 sustain=1 release=0\n", 4, "'vol='"},
        {"notes past the end", parseTune, kTuneHead + kVoice + "notes a C4:3 D4:2\n", 5,
         "runs past"},
        {"tune without a tempo", parseTune, "beats 4\nloop no\n", 3, "no 'tempo'"},
        {"title colour the painter lacks", parseTitle, "size 4 4\ncolor mauve 1 2 3\n", 2,
         "no colour called 'mauve'"},
    };
    for (const BadSource& bad : cases) {
        SCOPED_TRACE(bad.name);
        // Only SourceError is caught. An exception of another type escapes and fails the test, so
        // a parser cannot pass by throwing just anything.
        try {
            bad.parse(bad.text);
            ADD_FAILURE() << "accepted";
        } catch (const assetgen::SourceError& error) {
            const std::string where = "bad.txt:" + std::to_string(bad.line) + ": ";
            // Searching backwards from position 0 can match only at the very start, so the text
            // has to begin with the place, such as "bad.txt:6: ".
            EXPECT_EQ(error.text().rfind(where, 0), 0u) << error.text();
            EXPECT_NE(error.message.find(bad.complaint), std::string::npos) << error.text();
        }
    }
}

}  // namespace

#endif  // TOVALINN_HAS_ASSETGEN
