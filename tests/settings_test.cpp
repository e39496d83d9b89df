#include "desktop/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/atomic_file.h"
#include "platform/config_folder.h"

namespace {

namespace fs = std::filesystem;

// A scratch configuration folder of the test's own.
struct ConfigFolder {
    fs::path root = fs::temp_directory_path() /
                    ("tovalinn-settings-" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(getpid()));
    fs::path file = root / "tovalinn" / "settings.txt";

    ConfigFolder() { fs::remove_all(root); }
    ~ConfigFolder() { fs::remove_all(root); }
    void Write(const std::string& text) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string Read() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST(Settings, EveryCombinationSurvivesTheFile) {
    for (bool fullscreen : {false, true}) {
        for (bool pixelPerfect : {false, true}) {
            const Settings settings{fullscreen, pixelPerfect};
            EXPECT_EQ(ParseSettings(FormatSettings(settings)), settings);
        }
    }
}

TEST(Settings, ReadsOnlyWhatTheGameWrites) {
    const struct {
        const char* text;
        bool understood;
    } kFiles[] = {
        {"version 1\nfullscreen yes\npixel-perfect no\n", true},
        {"# a note\r\nversion 1\r\n\r\nfullscreen yes\r\n", true},  // edited on Windows
        {"version 1\n", true},                                      // the rest as default
        {"", false},
        {"fullscreen yes\n", false},  // no version
        {"version 2\nfullscreen yes\n", false},
        {"version 1\nfullscreen maybe\n", false},
        {"version 1\nfullscreen yes\nfullscreen no\n", false},
        {"version 1\nvolume 11\n", false},
        {"version 1\nfullscreen\n", false},
        {"version 1\nfullscreen  yes\n", false},
        {"\x89PNG\r\n\x1a\n", false},
    };
    for (const auto& file : kFiles) {
        EXPECT_EQ(ParseSettings(file.text).has_value(), file.understood) << file.text;
    }
    EXPECT_EQ(ParseSettings("version 1\npixel-perfect yes\n"), (Settings{false, true}));
    EXPECT_FALSE(ParseSettings("version 1\n" + std::string(5000, '#')).has_value());
}

TEST(Settings, KeptAcrossRunsInTheConfigurationFolder) {
    ConfigFolder config;
    std::ostringstream errors;
    EXPECT_EQ(LoadSettings(config.file, errors), Settings{});  // no file yet: the defaults
    EXPECT_TRUE(SaveSettings(config.file, {true, false}, errors));
    EXPECT_EQ(LoadSettings(config.file, errors), (Settings{true, false}));
    EXPECT_TRUE(SaveSettings(config.file, {false, true}, errors));
    EXPECT_EQ(LoadSettings(config.file, errors), (Settings{false, true}));
    EXPECT_EQ(errors.str(), "");
    EXPECT_FALSE(fs::exists(TemporaryFileFor(config.file)));
}

// A write that fails half-way leaves the old settings whole: they are replaced only by a
// finished file.
TEST(Settings, AFailedWriteLeavesTheOldFileWhole) {
    ConfigFolder config;
    ASSERT_TRUE(SaveSettings(config.file, {true, true}, std::cerr));
    fs::create_directories(TemporaryFileFor(config.file));  // the temporary file cannot be made
    std::ostringstream errors;
    EXPECT_FALSE(SaveSettings(config.file, {false, false}, errors));
    EXPECT_EQ(LoadSettings(config.file, errors), (Settings{true, true}));
    const std::string said = errors.str();
    EXPECT_NE(said.find(config.file.string()), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST(Settings, ADamagedFileCostsOneLineAndIsLeftAsItIs) {
    ConfigFolder config;
    config.Write("version 1\nfullscreen yes\npixel-perf");
    std::ostringstream errors;
    EXPECT_EQ(LoadSettings(config.file, errors), Settings{});
    EXPECT_EQ(config.Read(), "version 1\nfullscreen yes\npixel-perf");
    const std::string said = errors.str();
    EXPECT_NE(said.find(config.file.string()), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST(Settings, ALeftoverTemporaryFileChangesNothing) {
    ConfigFolder config;
    ASSERT_TRUE(SaveSettings(config.file, {true, true}, std::cerr));
    std::ofstream(TemporaryFileFor(config.file)) << "version 1\nfullscr";  // a killed write
    std::ostringstream errors;
    EXPECT_EQ(LoadSettings(config.file, errors), (Settings{true, true}));
    EXPECT_TRUE(SaveSettings(config.file, {false, true}, errors));
    EXPECT_EQ(LoadSettings(config.file, errors), (Settings{false, true}));
    EXPECT_FALSE(fs::exists(TemporaryFileFor(config.file)));
    EXPECT_EQ(errors.str(), "");
}

// A file where the game's folder should be stands for any folder that cannot be written, even
// for root, who may write everywhere else.
TEST(Settings, AFolderThatCannotBeMadeCostsOneLine) {
    ConfigFolder config;
    fs::create_directories(config.root);
    std::ofstream(config.root / "tovalinn") << "not a folder";
    std::ostringstream errors;
    EXPECT_FALSE(SaveSettings(config.file, {false, true}, errors));
    EXPECT_EQ(LoadSettings(config.file, errors), Settings{});
    const std::string said = errors.str();
    EXPECT_NE(said.find(config.file.string()), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST(Settings, AFileThatCannotBeReadCostsOneLine) {
    ConfigFolder config;
    fs::create_directories(config.file);  // a folder where the file should be
    std::ostringstream errors;
    EXPECT_EQ(LoadSettings(config.file, errors), Settings{});
    const std::string said = errors.str();
    EXPECT_NE(said.find(config.file.string()), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST(ConfigFolder, FollowsTheXdgRules) {
    EXPECT_EQ(UserConfigFolder("/x/config", "/home/p"), fs::path("/x/config"));
    EXPECT_EQ(UserConfigFolder(nullptr, "/home/p"), fs::path("/home/p/.config"));
    EXPECT_EQ(UserConfigFolder("", "/home/p"), fs::path("/home/p/.config"));
    EXPECT_EQ(UserConfigFolder("relative", "/home/p"), fs::path("/home/p/.config"));
    EXPECT_EQ(UserConfigFolder(nullptr, nullptr), fs::path());
}

TEST(DataFolder, FollowsTheXdgRules) {
    EXPECT_EQ(UserDataFolder("/x/data", "/home/p"), fs::path("/x/data"));
    EXPECT_EQ(UserDataFolder(nullptr, "/home/p"), fs::path("/home/p/.local/share"));
    EXPECT_EQ(UserDataFolder("relative", "/home/p"), fs::path("/home/p/.local/share"));
    EXPECT_EQ(UserDataFolder(nullptr, nullptr), fs::path());
}

}  // namespace
