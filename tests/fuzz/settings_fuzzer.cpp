// Feeds the settings reader whatever bytes libFuzzer can think of: it must never read past the
// text, and whatever it understands must come out of the game's own writing unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Settings> settings = ParseSettings(text);
    if (settings && ParseSettings(FormatSettings(*settings)) != settings) std::abort();
    return 0;
}
