// The unit tests draw with the real graphics driver, which keeps a cache in the user's home, and
// read the settings from the configuration folder the environment names. Before any test runs,
// home, configuration, data, cache and state folders of the test program's own, in the build
// tree, take the place of the user's, so that nothing the tests do reads or writes the user's
// files, whoever starts the program.
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#ifndef TOVALINN_TEST_HOMES
#error "TOVALINN_TEST_HOMES names the folder in the build tree that holds the tests' homes"
#endif

namespace {

const bool kOwnHomes = [] {
    const std::filesystem::path root = TOVALINN_TEST_HOMES;
    const std::pair<const char*, const char*> kFolders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
    };
    for (const auto& [variable, folder] : kFolders) {
        std::error_code ignored;
        std::filesystem::create_directories(root / folder, ignored);
        setenv(variable, (root / folder).c_str(), 1);
    }
    return true;
}();

}  // namespace
