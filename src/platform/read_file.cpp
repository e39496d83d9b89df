/*
 * Reads small files whole under a size limit and tells beforehand whether a path could be written.
 * ReadSmallFile hands over to the platform's own Read, which examines the path, gathers the bytes
 * in chunks and stops at the first thing wrong; it then catches files that ended before the
 * expected beginning was complete. Results and refusals travel in one FileRead, built by Failed
 * and its helpers for a refusal, which then carries no bytes.
 */
#include "platform/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

FileRead Failed(std::string error, FileRead::Problem problem = FileRead::Problem::Other) {
    FileRead read;
    read.problem = problem;
    read.error = std::move(error);
    return read;
}

std::string NotAFile(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory:
            return "is a folder";
        case fs::file_type::fifo:
            return "is a pipe, not a file";
        case fs::file_type::socket:
            return "is a socket, not a file";
        default:
            return "is a device, not a file";
    }
}

FileRead Missing() { return Failed("does not exist", FileRead::Problem::Missing); }

FileRead TooLarge(std::size_t largest) {
    return Failed("is too large (more than " + std::to_string(largest) + " bytes)",
                  FileRead::Problem::TooLarge);
}

FileRead WrongStart() {
    return Failed("does not begin as it should", FileRead::Problem::WrongStart);
}

#ifdef _WIN32

// Waiting for pipes has no part here, so the last argument goes unnamed: anything but a regular
// file is refused before opening.
FileRead Read(const fs::path& path, std::size_t largest, std::string_view start,
              std::chrono::milliseconds) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before `error`, which may be set for a missing path too.
    if (status.type() == fs::file_type::not_found) return Missing();
    if (error) return Failed("cannot be reached (" + error.message() + ")");
    if (fs::is_directory(status)) return Failed("is a folder");
    if (!fs::is_regular_file(status)) return Failed("is not a file");
    std::ifstream file(path, std::ios::binary);
    if (!file) return Failed("cannot be opened");
    FileRead read;
    char chunk[16384];
    while (file) {
        file.read(chunk, sizeof chunk);
        read.bytes.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (read.bytes.size() > largest) return TooLarge(largest);
        if (read.bytes.size() >= start.size() && read.bytes.compare(0, start.size(), start) != 0)
            return WrongStart();
    }
    if (file.bad()) return Failed("cannot be read");
    return read;
}

#else

std::string ErrorText(int error) { return std::generic_category().message(error); }

// "10 seconds", "0.25 seconds".
std::string SecondsText(std::chrono::milliseconds time) {
    constexpr std::int64_t kMillis = 1000;
    const std::int64_t millis = time.count();
    std::string text = std::to_string(millis / kMillis);
    if (millis % kMillis != 0) {
        // Adding 1000 keeps the leading zeros: 50 ms gives 1050, cut to "050", trimmed to "05", so
        // "0.05 seconds". The trimming ends because a fraction of all zeros never gets here.
        std::string fraction = std::to_string(kMillis + millis % kMillis).substr(1);
        while (fraction.back() == '0')
            fraction.pop_back();
        text += "." + fraction;
    }
    return text + " seconds";
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

FileRead Read(const fs::path& path, std::size_t largest, std::string_view start,
              std::chrono::milliseconds patience) {
    // Not blocking, so that a pipe with no one at its other end cannot hold the game at open().
    Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        const int error = errno;
        // ENOTDIR means that something above the file is no folder, so the file cannot be there
        // either.
        if (error == ENOENT || error == ENOTDIR) return Missing();
        if (error == ELOOP) return Failed("is a loop of symbolic links");
        return Failed("cannot be opened (" + ErrorText(error) + ")");
    }
    struct stat about = {};
    // Asks about the opened descriptor, not the path, so the thing examined is the thing read even
    // if the path is changed meanwhile.
    if (fstat(file.fd, &about) != 0) return Failed("cannot be examined (" + ErrorText(errno) + ")");
    if (S_ISDIR(about.st_mode)) return Failed("is a folder");
    const bool pipe = S_ISFIFO(about.st_mode);
    if (!S_ISREG(about.st_mode) && !pipe) return Failed("is a device, not a file");
    // A pipe has no size to go by. A regular file's size is only a first test, since it may grow
    // while it is read; the loop counts again.
    if (!pipe && static_cast<std::uintmax_t>(about.st_size) > largest) {
        return TooLarge(largest);
    }

    FileRead read;
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return Failed("cannot be read (" + ErrorText(errno) + ")");
            pollfd wait{file.fd, POLLIN, 0};
            // Waits for bytes or for the other end to close. Each wait starts the patience anew,
            // so it bounds a silence and not the whole reading.
            const int ready = poll(&wait, 1, static_cast<int>(patience.count()));
            if (ready == 0) return Failed("sent nothing for " + SecondsText(patience));
            if (ready < 0 && errno != EINTR) {
                return Failed("cannot be read (" + ErrorText(errno) + ")");
            }
            continue;
        }
        read.bytes.append(chunk, static_cast<std::size_t>(got));
        if (read.bytes.size() > largest) return TooLarge(largest);
        // The beginning is looked at as soon as it has come, before anything else is read.
        const std::size_t seen = std::min(read.bytes.size(), start.size());
        if (read.bytes.compare(0, seen, start.substr(0, seen)) != 0) return WrongStart();
    }
    return read;
}

#endif

}  // namespace

FileRead ReadSmallFile(const fs::path& path, std::size_t largest, std::string_view start,
                       std::chrono::milliseconds patience) {
    FileRead read = Read(path, largest, start, patience);
    // Read lets through a file that ends before `start` is complete, so it is refused here. With
    // no `start` asked for, an empty file is a good answer.
    if (read.problem == FileRead::Problem::None && read.bytes.size() < start.size()) {
        return read.bytes.empty() ? Failed("is empty", FileRead::Problem::WrongStart)
                                  : WrongStart();
    }
    return read;
}

std::string WhyNotAFileToWrite(const fs::path& path) {
    std::error_code error;
    // The link itself is looked at first, since fs::status follows links and would report a
    // dangling one as nothing there.
    const fs::file_status link = fs::symlink_status(path, error);
    if (link.type() != fs::file_type::not_found) {
        if (error) return "cannot be reached (" + error.message() + ")";
        const fs::file_status target = fs::status(path, error);
        if (target.type() == fs::file_type::not_found) return "is a link to nothing";
        if (error == std::errc::too_many_symbolic_link_levels) {
            return "is a loop of symbolic links";
        }
        if (error) return "cannot be reached (" + error.message() + ")";
        if (!fs::is_regular_file(target)) return NotAFile(target.type());
    }
    // The file is replaced by renaming another onto it, so it is its folder that is written;
    // a folder not there yet is made when the run is saved, in the nearest one that is.
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    fs::file_status above = fs::status(folder, error);
    // Climbs to the nearest thing that exists: for a/b/run with neither folder there it tries a/b,
    // then a, then ".". The root and "." lead back to themselves, which stops the climb.
    while (above.type() == fs::file_type::not_found) {
        const fs::path up = folder.parent_path().empty() ? fs::path(".") : folder.parent_path();
        if (up == folder) break;
        folder = up;
        above = fs::status(folder, error);
    }
    if (error) return "cannot be reached (" + error.message() + ")";
    if (!fs::is_directory(above)) return "is in something that is not a folder";
#ifndef _WIN32
    // Adding or renaming an entry takes both write and search permission on the folder.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return "cannot be written (" + ErrorText(errno) + ")";
    }
#endif
    return {};
}
