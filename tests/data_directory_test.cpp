#include "desktop/data_directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A scratch tree with an installed prefix, a build folder and an empty folder to start from.
// Each test gets its own: the tests of this file run side by side, and one test's clean-up
// must not pull the tree away from under another.
struct Tree {
    fs::path root = fs::temp_directory_path() /
                    ("tovalinn-data-directory-" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(getpid()));
    fs::path saved = fs::current_path();

    Tree() {
        fs::remove_all(root);
        for (const char* folder : {"prefix/bin", "prefix/share/tovalinn/files", "build/files",
                                   "nowhere", "fixed/files"}) {
            fs::create_directories(root / folder);
        }
    }
    ~Tree() {
        fs::current_path(saved);
        fs::remove_all(root);
    }
};

TEST(DataDirectory, MovesIntoTheFirstPlaceThatHoldsFiles) {
    Tree tree;
    struct Case {
        fs::path start, executable, fixed, expected;
    };
    const fs::path r = tree.root;
    const Case cases[] = {
        {r / "build", r / "prefix/bin/tovalinn", r / "fixed", r / "build"},
        {r / "build", r / "fixed/tovalinn", r / "nowhere", r / "build"},
        {r / "nowhere", r / "build/tovalinn", r / "fixed", r / "build"},
        {r / "nowhere", r / "prefix/bin/tovalinn", r / "fixed", r / "prefix/share/tovalinn"},
        {r / "nowhere", r / "nowhere/tovalinn", r / "fixed", r / "fixed"},
    };
    for (const Case& c : cases) {
        fs::current_path(c.start);
        EXPECT_TRUE(EnterDataDirectory(DataDirectoryCandidates(c.executable, c.fixed)));
        EXPECT_EQ(fs::current_path(), c.expected) << "from " << c.start << " with " << c.executable;
    }
}

TEST(DataDirectory, StaysPutWhenNoPlaceHoldsFiles) {
    Tree tree;
    fs::current_path(tree.root / "nowhere");
    EXPECT_FALSE(EnterDataDirectory(
        DataDirectoryCandidates(tree.root / "nowhere/tovalinn", tree.root / "missing")));
    EXPECT_EQ(fs::current_path(), tree.root / "nowhere");
}

}  // namespace
