// Feeds the readme loader whatever bytes libFuzzer can think of: it must stay inside its buffer
// and always end the text, whatever the file holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/readme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In the folder the fuzzer runs in (the build tree), and gone once read. Always the same
    // name: the fuzzer learns from what the reader compares, the path among it.
    static const std::string path = "readme-fuzz-input";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    static sf::Font font;
    static Readme readme(font);
    readme.Load(path.c_str());
    std::remove(path.c_str());
    if (readme.buffer.back() != '\0') std::abort();
    const std::size_t shown = std::strlen(readme.buffer.data());
    if (shown > kReadmeMaxChars || std::memchr(readme.buffer.data(), ':', shown)) std::abort();
    if (readme.text.getString().getSize() != shown) std::abort();
    if (shown > size) std::abort();
    if (std::memcmp(readme.buffer.data(), data, shown) != 0) std::abort();
    return 0;
}
