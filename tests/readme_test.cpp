/*
 * Checks how a readme file's bytes become the text on screen: each test lets Readme::Load read a
 * path, then looks at the char buffer, and some also at the sf::Text made from it. The
 * table-driven cases pin down where the text ends, and the later tests cover paths that give no
 * text, a large noisy file and the readme the game ships. Files the tests make lie in the
 * temporary folder under fixed names and are removed after loading.
 */
#include "ui/readme.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The name serves twice, as the test's name and as the end of its temporary file's name, so it
// must be unique and hold only letters, digits or underscores.
struct ReadmeCase {
    const char* name;
    std::string file;   // what the readme file holds
    std::string shown;  // what the readme shows
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// The text ends at the first colon, the first NUL or 13382 bytes, whichever comes first. The NUL
// case passes its length, 8, because a plain literal would stop at "ab" and never put the NUL in
// the file.
const ReadmeCase kCases[] = {
    {"ColonInTheMiddle", "Find the heart: then run", "Find the heart"},
    {"ColonFirst", ":nothing shows", ""},
    {"OnlyUpToTheFirstColon", "a\nb: c: d", "a\nb"},
    {"NoColon", "line one\nline two\n", "line one\nline two\n"},
    {"Empty", "", ""},
    {"ExactlyTheMost", Repeat('x', 13382), Repeat('x', 13382)},
    {"LongerIsCut", Repeat('y', 20000), Repeat('y', 13382)},
    {"ColonJustPastTheMost", Repeat('z', 13382) + ":after", Repeat('z', 13382)},
    {"BytesAbove127", "caf\xE9 \xFF", "caf\xE9 \xFF"},
    {"NulEndsTheText", std::string("ab\0cd:ef", 8), "ab"},
};

class ReadmeLoading : public testing::TestWithParam<ReadmeCase> {};

TEST_P(ReadmeLoading, ShowsTheTextBeforeTheFirstColonWithinTheBuffer) {
    const fs::path path =
        fs::temp_directory_path() / ("tovalinn-readme-" + std::string(GetParam().name));
    // The unnamed stream closes at the end of this statement, so the bytes are on file before Load
    // reads them.
    std::ofstream(path, std::ios::binary) << GetParam().file;
    sf::Font font;
    Readme readme(font);
    readme.Load(path.string().c_str());
    fs::remove(path);

    EXPECT_EQ(std::string(readme.buffer.data()), GetParam().shown);
    EXPECT_EQ(readme.buffer.back(), '\0');
    const sf::String text = readme.text.getString();
    // Stops here on a mismatch, since the loop below indexes both strings by this size.
    ASSERT_EQ(text.getSize(), GetParam().shown.size());
    for (std::size_t i = 0; i < text.getSize(); ++i) {
        // Every byte is its own character, Latin-1 style.
        ASSERT_EQ(text[i], static_cast<unsigned char>(GetParam().shown[i])) << "at " << i;
    }
    EXPECT_EQ(readme.text.getPosition(), sf::Vector2f(0, 288));
    EXPECT_EQ(readme.text.getCharacterSize(), 16u);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadmeLoading, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReadmeCase>& info) {
                             return info.param.name;
                         });

TEST(ReadmeLoading, AMissingFileADirectoryOrAnUnreadableFileGiveAnEmptyReadme) {
    const fs::path directory = fs::temp_directory_path() / "tovalinn-readme-directory";
    fs::create_directories(directory);
    const fs::path unreadable = fs::temp_directory_path() / "tovalinn-readme-unreadable";
    std::ofstream(unreadable) << "secret";
    fs::permissions(unreadable, fs::perms::none);

    sf::Font font;
    for (const fs::path& path : {fs::path("/no/such/readme.txt"), directory, unreadable}) {
        Readme readme(font);
        readme.Load(path.string().c_str());
        // Permissions don't bind root, so there the load may well succeed and its result proves
        // nothing.
        if (path == unreadable && getuid() == 0) continue;  // root reads everything
        EXPECT_EQ(std::string(readme.buffer.data()), "") << path;
        EXPECT_TRUE(readme.text.getString().isEmpty()) << path;
    }
    fs::remove(directory);
    fs::remove(unreadable);
}

TEST(ReadmeLoading, MegabytesOfRandomBytesStayWithinTheBuffer) {
    const fs::path path = fs::temp_directory_path() / "tovalinn-readme-noise";
    {
        std::ofstream file(path, std::ios::binary);
        // A fixed start gives the same noise on every run.
        unsigned state = 12345;
        for (int i = 0; i < 4 * 1024 * 1024; ++i) {
            state = state * 1103515245u + 12345u;
            char byte = static_cast<char>(state >> 16);
            // A colon would end the text early; NUL bytes stay in and still may, so the size below
            // is only bounded.
            file.put(byte == ':' ? '.' : byte);
        }
    }
    sf::Font font;
    Readme readme(font);
    readme.Load(path.string().c_str());
    fs::remove(path);
    EXPECT_LE(std::string(readme.buffer.data()).size(), 13382u);
    EXPECT_EQ(readme.buffer.back(), '\0');
}

TEST(ReadmeLoading, TheShippedReadmeShowsWhole) {
    sf::Font font;
    Readme readme(font);
    readme.Load(kReadmeFile);
    std::ifstream file(kReadmeFile, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // Without this, a missing file would pass, as both sides would be empty.
    EXPECT_FALSE(whole.empty());
    // Holds only while the shipped file has no colon or NUL and is at most 13382 bytes long.
    EXPECT_EQ(std::string(readme.buffer.data()), whole);
}

}  // namespace
