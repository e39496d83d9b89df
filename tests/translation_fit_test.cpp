// Every screen in every language the game ships: each text inside its place on the 512 x 288
// picture, and every character of it in the game's font.
#include <gtest/gtest.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Text.hpp>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/language.h"
#include "desktop/options_screen.h"
#include "media/sfml_compat.h"
#include "platform/translation.h"
#include "ui/messages.h"
#include "ui/scene.h"
#include "world/world.h"

namespace {

using Key = sf::Keyboard::Key;

constexpr float kWidth = 512;
constexpr float kHeight = 288;

// The catalogue of `language` as the build made it, kept for the whole run as the game keeps its
// own; English has none.
const Catalogue* CatalogueOf(const std::string& language) {
    static std::map<std::string, std::unique_ptr<Catalogue>> kept;
    if (language.empty()) return nullptr;
    std::unique_ptr<Catalogue>& catalogue = kept[language];
    if (!catalogue) {
        CatalogueRead read = ReadCatalogueFile(CatalogueFile(TOVALINN_TEST_LOCALE, language));
        if (!read.catalogue) return nullptr;
        catalogue = std::make_unique<Catalogue>(std::move(*read.catalogue));
        catalogue->language = language;
    }
    return catalogue.get();
}

// What the font draws for a character it does not have.
struct MissingGlyph {
    sf::Image image;
    sf::Glyph glyph;
};

sf::Image GlyphImage(const sf::Font& font, const sf::Glyph& glyph, unsigned size) {
    const sf::Image sheet = font.getTexture(size).copyToImage();
    const sf::Vector2i corner = RectPosition(glyph.textureRect);
    const sf::Vector2i extent = RectSize(glyph.textureRect);
    sf::Image image = BlankImage(static_cast<unsigned>(std::max(extent.x, 1)),
                                 static_cast<unsigned>(std::max(extent.y, 1)));
    for (int y = 0; y < extent.y; ++y) {
        for (int x = 0; x < extent.x; ++x) {
            SetPixelAt(image, static_cast<unsigned>(x), static_cast<unsigned>(y),
                       PixelAt(sheet, static_cast<unsigned>(corner.x + x),
                               static_cast<unsigned>(corner.y + y)));
        }
    }
    return image;
}

bool SameImage(const sf::Image& a, const sf::Image& b) {
    if (a.getSize() != b.getSize()) return false;
    for (unsigned y = 0; y < a.getSize().y; ++y) {
        for (unsigned x = 0; x < a.getSize().x; ++x) {
            if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
        }
    }
    return true;
}

// The characters of `text` the font lacks: drawn as it draws a code point no font has.
std::string MissingCharacters(const sf::Font& font, const std::string& text, unsigned size) {
    const char32_t kNowhere = 0x10FFFD;  // a private-use code point
    const sf::Glyph missing = font.getGlyph(kNowhere, size, false);
    const sf::Image missingImage = GlyphImage(font, missing, size);
    std::string lacked;
    for (const char32_t c : FromUtf8(text)) {
        if (c == U' ' || c == U'\n' || c == U'\t' || c == 0x3000) continue;
        const sf::Glyph glyph = font.getGlyph(c, size, false);
        if (glyph.advance == missing.advance && glyph.bounds == missing.bounds &&
            SameImage(GlyphImage(font, glyph, size), missingImage)) {
            const auto utf8 = sf::String(c).toUtf8();
            lacked.append(utf8.begin(), utf8.end());
            lacked += ' ';
        }
    }
    return lacked;
}

// The game's font, once.
const sf::Font& GameFont() {
    static sf::Font font;
    static const bool opened = OpenFont(font, "files/digi.ttf");
    EXPECT_TRUE(opened);
    return font;
}

// The options screen in the states a player sees it in, each text noted with its place.
std::vector<PlacedText> EveryOptionsPage() {
    std::vector<PlacedText> placed;
    sf::RenderTexture target;
    EXPECT_TRUE(SizeRenderTexture(target, 512, 288));
    const auto draw = [&](OptionsScreen screen) {
        screen.placedTexts = &placed;
        screen.Draw(target, GameFont());
    };
    const auto press = [](OptionsScreen& screen, Key key) {
        screen.TakeEvent(KeyPressEvent(key), {});
    };
    OptionsScreen screen;
    Settings settings;
    settings.board = "http://board.example:8080";
    settings.playerName = "Kestrevan";
    screen.Open(settings);
    // The main page with every language's name among its values, and its notes.
    for (const LanguageChoice& choice : kLanguageChoices) {
        screen.settings.language = choice.code;
        draw(screen);
    }
    for (const char* note : {N_("Finding today's caves..."),
                             N_("Every option is as the game was made"), N_("Nothing changed")}) {
        screen.note = Tr(note);
        draw(screen);
    }
    // The board's page, typing on it and what it says then.
    screen.note.clear();
    screen.page = OptionsScreen::Page::Board;
    screen.row = 0;
    draw(screen);
    for (const char* note :
         {N_("Runs go once a board and a name are set"),
          N_("The board's address, http://HOST:PORT"), N_("Your name on the board"),
          N_("Not an address: http:// or https://, then the host"), N_("No board: nothing is sent"),
          N_("A name is 1 to 24 characters")}) {
        screen.note = Tr(note);
        draw(screen);
    }
    // The controls page for every kind of pad, binding, and what binding says.
    screen.Open(settings);
    screen.row = static_cast<int>(OptionsRow::Controls);
    press(screen, kEnterKey);
    for (int family = 0; family < kPadFamilies; ++family) {
        screen.padFamily = static_cast<PadFamily>(family);
        draw(screen);
    }
    for (const char* note :
         {N_("Press a key (Escape: cancel)"), N_("Press a pad button (both sticks in: cancel)"),
          N_("F1, F10 and F11 belong to the screen and window"), N_("That key cannot be bound"),
          N_("Both sticks pressed in belong to this screen")}) {
        screen.note = Tr(note);
        draw(screen);
    }
    screen.note.clear();
    screen.row = static_cast<int>(Action::WalkRight);
    press(screen, kEnterKey);
    press(screen, Key::A);  // walk left's: the two swap
    draw(screen);
    // The records, every kind of them, and none.
    screen.Open(settings);
    screen.page = OptionsScreen::Page::Records;
    draw(screen);
    for (const RecordKindNames& kind : kRecordKinds)
        screen.records.push_back({kind.label, "2888:20.0", "2026-12-17 14:03", "r.replay"});
    draw(screen);
    screen.row = 0;
    draw(screen);
    // Resetting.
    screen.page = OptionsScreen::Page::ConfirmReset;
    draw(screen);
    return placed;
}

class EveryLanguage : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const std::string language = GetParam();
        if (!language.empty()) {
            ASSERT_NE(CatalogueOf(language), nullptr)
                << "no catalogue for " << language << " in " << TOVALINN_TEST_LOCALE;
        }
        UseCatalogue(CatalogueOf(language));
    }
    void TearDown() override { UseCatalogue(nullptr); }
};

// A text that ends past its place: what, where it ends, where it had to.
std::string Overflow(const std::string& text, sf::FloatRect bounds, float room, float bottom) {
    const sf::Vector2f corner = RectPosition(bounds), extent = RectSize(bounds);
    std::ostringstream said;
    if (corner.x + extent.x > room + 0.5f) {
        said << "\"" << text << "\" ends at x " << corner.x + extent.x << ", past " << room << "\n";
    }
    if (corner.y + extent.y > bottom + 0.5f) {
        said << "\"" << text << "\" ends at y " << corner.y + extent.y << ", past " << bottom
             << "\n";
    }
    return said.str();
}

TEST_P(EveryLanguage, TheOptionsScreenFitsAndHasEveryCharacter) {
    ASSERT_EQ(MissingCharacters(GameFont(), "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x90\x8C", 16),
              "\xF0\x9F\x90\x8C ")
        << "the check knows a letter, an accent and a kanji from a snail the font has not";
    std::string overflowing, lacking;
    for (const PlacedText& text : EveryOptionsPage()) {
        overflowing += Overflow(text.text, text.bounds, text.room, kHeight);
        const std::string lacked = MissingCharacters(GameFont(), text.text, 16);
        if (!lacked.empty()) lacking += "\"" + text.text + "\": " + lacked + "\n";
    }
    EXPECT_EQ(overflowing, "");
    EXPECT_EQ(lacking, "") << "characters the font lacks";
}

// The title's lines, the level messages, the biome names on the HUD and every line of the
// readme.
TEST_P(EveryLanguage, TheGamesOwnTextsFitAndHaveEveryCharacter) {
    Scene scene;
    scene.Speak();
    // Each language has its own readme.
    if (CurrentCatalogue() != nullptr) {
        std::ifstream own("files/readme." + CurrentCatalogue()->language + ".txt");
        std::string line;
        ASSERT_TRUE(std::getline(own, line));
        const auto shown = scene.readme.text.getString().toUtf8();
        EXPECT_EQ(std::string(shown.begin(), shown.end()).substr(0, line.size()), line);
    }
    std::string overflowing, lacking;
    const auto check = [&](const sf::Text& text, float room, float bottom) {
        const auto utf8 = text.getString().toUtf8();
        const std::string words(utf8.begin(), utf8.end());
        overflowing += Overflow(words, text.getGlobalBounds(), room, bottom);
        const std::string lacked =
            MissingCharacters(scene.mainFont, words, text.getCharacterSize());
        if (!lacked.empty()) lacking += "\"" + words + "\": " + lacked + "\n";
    };
    check(scene.titleText, kWidth, kHeight);
    check(scene.deathText, kWidth, kHeight);
    check(scene.winText, kWidth, kHeight);
    // The biome's name shares the top-left corner with nothing but the world's first tiles: it
    // may take the third of the width the longest English name would at twice its length.
    for (int biome = -1; biome < kBiomeCount; ++biome) {
        scene.hud.SetBiome(biome);
        check(scene.hud.biomeName, kWidth / 3, kHeight);
    }
    // The readme rises through the whole height, so only its width is bounded.
    const sf::String readme = scene.readme.text.getString();
    std::size_t from = 0;
    while (from < readme.getSize()) {
        std::size_t end = readme.find(sf::String("\n"), from);
        if (end == sf::String::InvalidPos) end = readme.getSize();
        const sf::Text line = MakeText(readme.substring(from, end - from), scene.mainFont,
                                       scene.readme.text.getCharacterSize());
        check(line, kWidth, 1e9f);
        from = end + 1;
    }
    EXPECT_EQ(overflowing, "");
    EXPECT_EQ(lacking, "") << "characters the font lacks";
}

INSTANTIATE_TEST_SUITE_P(Translations, EveryLanguage,
                         ::testing::Values("", "de", "es", "fr", "ja"));

// The translations themselves: each compiles as gettext checks it, and holds every text of the
// template, none left out or fuzzy.
TEST(Translations, EachCompilesAndIsComplete) {
    for (const char* language : {"de", "es", "fr", "ja"}) {
        SCOPED_TRACE(language);
        const Catalogue* catalogue = CatalogueOf(language);
        ASSERT_NE(catalogue, nullptr);
        std::ifstream pot(std::string(TOVALINN_TEST_SOURCE) + "/po/tovalinn.pot");
        ASSERT_TRUE(pot.is_open());
        std::string missing;
        std::string line;
        std::string id;
        bool inId = false;
        const auto unquote = [](const std::string& quoted) {
            std::string out;
            for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
                if (quoted[i] == '\\' && i + 2 < quoted.size()) {
                    const char next = quoted[++i];
                    out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
                } else {
                    out += quoted[i];
                }
            }
            return out;
        };
        const auto done = [&] {
            if (!id.empty() && catalogue->messages.count(id) == 0) missing += id + "\n";
            id.clear();
        };
        while (std::getline(pot, line)) {
            if (line.rfind("msgid \"", 0) == 0) {
                done();
                id = unquote(line.substr(6));
                inId = true;
            } else if (inId && line.rfind("\"", 0) == 0) {
                id += unquote(line);
            } else {
                inId = false;
            }
        }
        done();
        EXPECT_EQ(missing, "") << "texts with no translation";
    }
}

}  // namespace
