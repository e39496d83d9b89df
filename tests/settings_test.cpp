/*
 * Checks that settings survive being written as text and read back, and that missing, damaged or
 * unwritable files end in usable settings and a short complaint. The first tests work on strings
 * alone, through FormatSettings and ParseSettings. The later ones go through SaveSettings and
 * LoadSettings on real files in a ConfigFolder, with an ostringstream catching what is reported.
 * Two last tests cover how the configuration and data folders are chosen from an XDG value and a
 * home folder.
 */
#include "desktop/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
    // Test name and process id together keep tests that run at the same time in separate processes
    // out of each other's folder. It must stay declared before `file`, which is built from it.
    fs::path root = fs::temp_directory_path() /
                    ("tovalinn-settings-" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(getpid()));
    fs::path file = root / "tovalinn" / "settings.txt";

    // Clears what an earlier process with the same id may have left. Nothing is created here, so a
    // test starts with no settings file and no game folder.
    ConfigFolder() { fs::remove_all(root); }
    ~ConfigFolder() { fs::remove_all(root); }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next call reads it. Binary mode keeps line ends and odd bytes as given.
    void Write(const std::string& text) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Gives an empty string when the file cannot be opened.
    std::string Read() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST(Settings, EveryCombinationSurvivesTheFile) {
    for (bool fullscreen : {false, true}) {
        for (bool pixelPerfect : {false, true}) {
            const Settings settings{fullscreen, pixelPerfect};
            // ParseSettings returns an optional, and an empty one equals no Settings, so refused
            // text fails here too.
            EXPECT_EQ(ParseSettings(FormatSettings(settings)), settings);
        }
    }
}

// In version 1 text one bad line refuses the whole file: an unknown value, a repeated or unknown
// name, a missing value, even a doubled space. Version 2 is more forgiving, as
// ADamagedLineCostsOnlyItsOwnSetting shows.
TEST(Settings, ReadsOnlyWhatTheGameWrites) {
    const struct {
        const char* text;
        bool understood;
    } kFiles[] = {
        {"version 1\nfullscreen yes\npixel-perfect no\n", true},
        {"# a note\r\nversion 1\r\n\r\nfullscreen yes\r\n", true},  // edited on Windows
        {"version 1\n", true},                                      // the rest as default
        {"", false},
        {"fullscreen yes\n", false},             // no version
        {"version 3\nfullscreen yes\n", false},  // a newer game's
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
    // A short note passes in the table above; one of 9000 characters does not.
    EXPECT_FALSE(ParseSettings("version 1\n" + std::string(9000, '#')).has_value());
}

TEST(Settings, TheOptionsSurviveTheFile) {
    Settings settings;
    settings.musicVolume = 40;
    settings.effectsVolume = 0;
    settings.pauseOnFocusLoss = true;
    settings.gameSpeed = 75;
    // The third argument is the slot: slot 0 is bound by position here and slot 1 below with the
    // default lookup, so both kinds of key line make the round trip.
    BindKey(settings.bindings, Action::WalkRight, 0, {sf::Keyboard::Key::L, KeyLookup::ByPosition});
    BindKey(settings.bindings, Action::SaveRun, 1, {sf::Keyboard::Key::Numpad0});
    BindButton(settings.bindings, PadFamily::PlayStation, Action::NextWorld, 5);
    EXPECT_EQ(ParseSettings(FormatSettings(settings)), settings) << FormatSettings(settings);
    EXPECT_EQ(ParseSettings(FormatSettings(Settings{})), Settings{});
}

// Each damaged or unknown line costs one line and its own setting's default; the rest counts.
TEST(Settings, ADamagedLineCostsOnlyItsOwnSetting) {
    const std::string good = "version 2\nfullscreen yes\nmusic-volume 60\n";
    Settings base;
    base.fullscreen = true;
    base.musicVolume = 60;
    // Copies `base` and applies one change, so a row of the table states just the setting that its
    // line should alter.
    const auto with = [&base](auto change) {
        Settings settings = base;
        change(settings);
        return settings;
    };
    const Bindings& defaults = DefaultBindings();
    // A row's line is added after `good`. A valid line replaces an earlier one without complaint,
    // so "music-volume 0" turns 60 into 0, while a bare "music-volume" is reported and leaves the
    // 60 standing.
    const struct {
        const char* line;
        Settings expected;
        bool complained;
    } kLines[] = {
        {"effects-volume 30", with([](Settings& s) { s.effectsVolume = 30; }), false},
        {"effects-volume 35", base, true},
        {"effects-volume 110", base, true},
        {"effects-volume -10", base, true},
        {"music-volume 0", with([](Settings& s) { s.musicVolume = 0; }), false},
        {"music-volume", base, true},
        {"game-speed 50", with([](Settings& s) { s.gameSpeed = 50; }), false},
        {"game-speed 60", base, true},
        {"pause-on-focus-loss yes", with([](Settings& s) { s.pauseOnFocusLoss = true; }), false},
        {"pause-on-focus-loss 1", base, true},
        {"key walk-up place:I none", with([](Settings& s) {
             // Index 0 is walk-up, and `none` empties its second slot. The whole pair is compared,
             // so a default key left in slot 1 would fail the row.
             s.bindings.keys[0] = {KeyBinding{sf::Keyboard::Key::I, KeyLookup::ByPosition}, {}};
         }),
         false},
        {"key walk-up K Bogus", base, true},  // that action's defaults
        {"key walk-up F1 W", base, true},     // the screen's own key
        {"key walk-up Up", base, true},
        {"key fly Up W", base, true},
        {"pad xbox pause 3", with([&](Settings& s) { s.bindings.buttons[0][7] = 3; }), false},
        {"pad xbox pause none", with([&](Settings& s) { s.bindings.buttons[0][7] = -1; }), false},
        {"pad xbox pause 9", base, true},  // a stick pressed in
        {"pad xbox pause 32", base, true},
        {"pad steam pause 3", base, true},
        {"volume 11", base, true},
        {"fullscreen no", with([](Settings& s) { s.fullscreen = false; }), false},
    };
    for (const auto& c : kLines) {
        std::vector<std::string> problems;
        const std::optional<Settings> read = ParseSettings(good + c.line + "\n", &problems);
        // Must stop the test here, because the next line dereferences the optional.
        ASSERT_TRUE(read) << c.line;
        EXPECT_EQ(*read, c.expected) << c.line;
        EXPECT_EQ(problems.size(), c.complained ? 1u : 0u) << c.line;
    }
    // A damaged key line leaves the keys of an earlier good line for that action alone.
    std::vector<std::string> problems;
    // The sound line is good and takes effect. The walk-up line has one valid key and one unknown,
    // and is dropped whole: `Up` alone is not applied.
    const std::optional<Settings> read =
        ParseSettings(good + "key sound K none\nkey walk-up Up ???\n", &problems);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bindings.keys[6][0], (KeyBinding{sf::Keyboard::Key::K}));
    EXPECT_EQ(read->bindings.keys[0], defaults.keys[0]);
}

TEST(Settings, EachDamagedLineIsNamedOnceWhenTheFileIsLoaded) {
    ConfigFolder config;
    config.Write("version 2\ngame-speed 50\nmusic-volume loud\nkey sound \x1b[31m none\n");
    std::ostringstream errors;
    const Settings loaded = LoadSettings(config.file, errors);
    EXPECT_EQ(loaded.gameSpeed, 50);
    // The refused "loud" leaves the default, 100.
    EXPECT_EQ(loaded.musicVolume, 100);
    const std::string said = errors.str();
    // Two of the three setting lines are bad, so two line ends are expected.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << "no terminal escapes from the file";
}

// One error stream serves all the loads and saves, so the empty check near the end also proves
// that a missing file is no error. The first save has to make the game's folder itself.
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
    // A folder already standing at the temporary path blocks the write. It has to come after the
    // first save, which needs that path free.
    fs::create_directories(TemporaryFileFor(config.file));  // the temporary file cannot be made
    std::ostringstream errors;
    EXPECT_FALSE(SaveSettings(config.file, {false, false}, errors));
    EXPECT_EQ(LoadSettings(config.file, errors), (Settings{true, true}));
    const std::string said = errors.str();
    EXPECT_NE(said.find(config.file.string()), std::string::npos) << said;
    // The first line end must be the last character, so exactly one line was written. An empty
    // report would also pass, since both sides wrap to npos; the check above for the file's name
    // rules that out.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

// The text stops in the middle of a word. Being version 1, it is refused whole, so even its good
// `fullscreen yes` gives way to the default, and loading does not rewrite the file.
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

// Loading looks at the finished file alone, and the next save writes over the leftover and moves
// it into place, so none remains.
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
    // Makes just the root, because the plain file written next needs a parent folder and must take
    // the game folder's name.
    fs::create_directories(config.root);
    std::ofstream(config.root / "tovalinn") << "not a folder";
    std::ostringstream errors;
    EXPECT_FALSE(SaveSettings(config.file, {false, true}, errors));
    // Shares the stream with the failed save, and one line is expected from both calls: the load
    // adds nothing and gives the defaults, as with a missing file.
    EXPECT_EQ(LoadSettings(config.file, errors), Settings{});
    const std::string said = errors.str();
    EXPECT_NE(said.find(config.file.string()), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

// Something is there but cannot be read as a file, so unlike a missing file it is reported, and
// the defaults are used.
TEST(Settings, AFileThatCannotBeReadCostsOneLine) {
    ConfigFolder config;
    fs::create_directories(config.file);  // a folder where the file should be
    std::ostringstream errors;
    EXPECT_EQ(LoadSettings(config.file, errors), Settings{});
    const std::string said = errors.str();
    EXPECT_NE(said.find(config.file.string()), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

// The first argument is the XDG value, the second the home folder; null stands for an unset
// variable. An absolute XDG path wins, a relative one is ignored in favour of .config under home,
// and with neither the result is an empty path.
TEST(ConfigFolder, FollowsTheXdgRules) {
    EXPECT_EQ(UserConfigFolder("/x/config", "/home/p"), fs::path("/x/config"));
    EXPECT_EQ(UserConfigFolder(nullptr, "/home/p"), fs::path("/home/p/.config"));
    EXPECT_EQ(UserConfigFolder("", "/home/p"), fs::path("/home/p/.config"));
    EXPECT_EQ(UserConfigFolder("relative", "/home/p"), fs::path("/home/p/.config"));
    EXPECT_EQ(UserConfigFolder(nullptr, nullptr), fs::path());
}

// The same choice as for the configuration folder, falling back to .local/share under home.
TEST(DataFolder, FollowsTheXdgRules) {
    EXPECT_EQ(UserDataFolder("/x/data", "/home/p"), fs::path("/x/data"));
    EXPECT_EQ(UserDataFolder(nullptr, "/home/p"), fs::path("/home/p/.local/share"));
    EXPECT_EQ(UserDataFolder("relative", "/home/p"), fs::path("/home/p/.local/share"));
    EXPECT_EQ(UserDataFolder(nullptr, nullptr), fs::path());
}

}  // namespace
