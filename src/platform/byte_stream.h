#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Signed numbers near zero as small unsigned ones: 0, -1, 1, -2, ... become 0, 1, 2, 3, ...
inline std::uint64_t ZigZag(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return value < 0 ? ~(bits << 1) : bits << 1;
}
inline std::int64_t UnZigZag(std::uint64_t bits) {
    return static_cast<std::int64_t>((bits & 1) ? ~(bits >> 1) : bits >> 1);
}

// Small numbers in few bytes: seven bits a byte, lowest first, the top bit saying more follow.
struct ByteWriter {
    std::vector<std::uint8_t> bytes;

    void Varint(std::uint64_t value);
    void Byte(std::uint8_t value) { bytes.push_back(value); }
    void Word(std::uint32_t value);  // four bytes, lowest first
    void Text(std::string_view text);
    // A length, then the bytes.
    void Section(const std::vector<std::uint8_t>& section);
};

// Reads what a ByteWriter wrote. Reading past the end gives zeros and sets `failed`, so a cut
// file is found by one test at the end rather than at every read.
struct ByteReader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    bool failed = false;

    ByteReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    explicit ByteReader(const std::vector<std::uint8_t>& bytes)
        : ByteReader(bytes.data(), bytes.size()) {}

    bool AtEnd() const { return at >= size; }
    std::uint64_t Varint();
    std::uint8_t Byte();
    std::uint32_t Word();
    std::string Text(std::size_t longest);
    std::vector<std::uint8_t> Section(std::size_t longest);
};

// The CRC-32 of zip and PNG files.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);
