/*
 * Writes numbers, texts and nested byte blocks into a growing buffer and reads them back in the
 * same order, with a CRC-32 beside them. Nothing in the stream marks a value's type, so reads must
 * mirror the writes. A reader that runs short sets its failed flag and returns zero or empty
 * values instead of throwing, so a caller can read several fields and check the flag afterwards.
 */
#include "platform/byte_stream.h"

#include <array>

// Seven bits per byte, lowest first, with the top bit meaning more follow: 300 becomes AC 02.
void ByteWriter::Varint(std::uint64_t value) {
    while (value >= 0x80) {
        bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
}

void ByteWriter::Word(std::uint32_t value) {
    // Lowest byte first, whatever the machine's own byte order.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void ByteWriter::Text(std::string_view text) {
    Varint(text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
}

void ByteWriter::Section(const std::vector<std::uint8_t>& section) {
    Varint(section.size());
    bytes.insert(bytes.end(), section.begin(), section.end());
}

std::uint8_t ByteReader::Byte() {
    if (at >= size) {
        failed = true;
        return 0;
    }
    return data[at++];
}

std::uint64_t ByteReader::Varint() {
    std::uint64_t value = 0;
    // Ten rounds at most, enough for 64 bits. At the end of the data Byte gives 0, which also ends
    // the loop, with failed set.
    for (int shift = 0; shift < 64; shift += 7) {
        const std::uint8_t byte = Byte();
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return value;
    }
    failed = true;  // longer than any number written
    return 0;
}

std::uint32_t ByteReader::Word() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8)
        value |= static_cast<std::uint32_t>(Byte()) << shift;
    return value;
}

std::string ByteReader::Text(std::size_t longest) {
    const std::uint64_t length = Varint();
    // Compared with size - at, because at + length could wrap around for a huge length. The check
    // comes before the allocation, so a false length cannot ask for more than the remaining bytes.
    if (length > longest || length > size - at) {
        failed = true;
        return {};
    }
    std::string text(reinterpret_cast<const char*>(data + at), length);
    at += length;
    return text;
}

std::vector<std::uint8_t> ByteReader::Section(std::size_t longest) {
    const std::uint64_t length = Varint();
    if (failed || length > longest || length > size - at) {
        failed = true;
        return {};
    }
    std::vector<std::uint8_t> section(data + at, data + at + length);
    at += length;
    return section;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    // Built once, on the first call: entry n is the effect of shifting the byte n through the
    // register bit by bit.
    static const std::array<std::uint32_t, 256> kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = kTable[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    // The final inversion undoes the starting value when there is no input, so empty data gives 0.
    return crc ^ 0xFFFFFFFFu;
}
