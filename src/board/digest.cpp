/*
 * Turns bytes into hexadecimal SHA-256 text and draws random tokens and seeds through OpenSSL,
 * throwing std::runtime_error when the library reports failure, so a caller gets a whole result or
 * none.
 */
#include "board/digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

std::string Sha256Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // The high four bits come first, so the byte 0x3f becomes "3f".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

namespace {

void RandomBytes(unsigned char* bytes, int count) {
    if (RAND_bytes(bytes, count) != 1) throw std::runtime_error("no random bytes from the system");
}

}  // namespace

std::string RandomToken(int length) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string token;
    while (static_cast<int>(token.size()) < length) {
        unsigned char byte = 0;
        RandomBytes(&byte, 1);
        // Bytes 248 to 255 are drawn again; kept, they would give A to H five chances each against
        // four for the rest.
        if (byte < 248) token += kLetters[byte % 62];  // 248 = 4 × 62: no letter favoured
    }
    return token;
}

unsigned RandomSeed() {
    unsigned char bytes[4];
    RandomBytes(bytes, 4);
    // The mask clears bit 31, so the seed also fits a signed int.
    return (static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8 |
            static_cast<unsigned>(bytes[2]) << 16 | static_cast<unsigned>(bytes[3]) << 24) &
           0x7fffffffu;
}
