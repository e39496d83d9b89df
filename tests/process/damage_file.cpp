// Spoils one file the way a broken download or disk would:
//
//   damage_file missing|empty|half|random PATH
//
// missing deletes it, empty truncates it to 0 bytes, half keeps its first half, random
// overwrites it with as many bytes from a fixed-seed generator, so every run sees the same mess.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: damage_file missing|empty|half|random PATH\n";
        return 2;
    }
    const std::string damage = argv[1];
    const fs::path path = argv[2];
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        std::cerr << "damage_file: cannot read " << path << ": " << error.message() << "\n";
        return 1;
    }
    if (damage == "missing") {
        fs::remove(path, error);
    } else if (damage == "empty") {
        fs::resize_file(path, 0, error);
    } else if (damage == "half") {
        fs::resize_file(path, size / 2, error);
    } else if (damage == "random") {
        std::mt19937 generator(20241215u);
        std::vector<char> bytes(size);
        for (char& byte : bytes)
            byte = static_cast<char>(generator() & 0xFFu);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) error = std::make_error_code(std::errc::io_error);
    } else {
        std::cerr << "damage_file: unknown damage " << damage << "\n";
        return 2;
    }
    if (error) {
        std::cerr << "damage_file: " << damage << " " << path << ": " << error.message() << "\n";
        return 1;
    }
    return 0;
}
