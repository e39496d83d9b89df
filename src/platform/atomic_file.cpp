/*
 * Replaces a file through a temporary neighbour: the platform branch writes and flushes the
 * temporary file, renames it over the target, and on POSIX then flushes the folder. Each helper
 * that can fail returns its message as a string, so an empty string means success and the first
 * failure ends the sequence. The order matters: renaming before the flush could leave the target
 * name on unwritten data after a power cut.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string ErrorText(int error) { return std::generic_category().message(error); }

#ifdef _WIN32

std::string Replace(const fs::path& from, const fs::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    return std::system_category().message(static_cast<int>(GetLastError()));
}

// The access argument has no name because this branch ignores it.
std::string WriteAndFlush(const fs::path& path, std::string_view text, FileAccess) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return ErrorText(errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                         std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
    // Kept before fclose, which may overwrite errno.
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) return ErrorText(error);
    if (!closed) return ErrorText(errno);
    return {};
}

void FlushFolder(const fs::path&) {}

#else

std::string Replace(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    return ErrorText(errno);
}

std::string WriteAndFlush(const fs::path& path, std::string_view text, FileAccess access) {
    // Whatever a killed save left under this name goes first (a file, longer or not, or a
    // link, or a pipe that would hold the game at open()), and the new file is made afresh.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return ErrorText(errno);
    // O_EXCL makes open fail if something takes the name again after the unlink. The umask can
    // still narrow the mode.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        access == FileAccess::OwnerOnly ? 0600 : 0644);
    if (fd < 0) return ErrorText(errno);
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t wrote = write(fd, next, left);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk.
            const int error = wrote < 0 ? errno : ENOSPC;
            close(fd);
            return ErrorText(error);
        }
        // write may take only part of the text: 4096 of 10000 bytes leaves 5904 for the next
        // round.
        next += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    if (fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        return ErrorText(error);
    }
    if (close(fd) != 0) return ErrorText(errno);
    return {};
}

// So that the rename itself survives a power cut.
void FlushFolder(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failure is ignored here, since the new contents are already in place.
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

#endif

}  // namespace

fs::path TemporaryFileFor(const fs::path& path) {
    fs::path temporary = path;
    // Appended, not swapped for the extension: "a.txt" gives "a.txt.tmp". Staying in the same
    // folder keeps the rename within one file system.
    temporary += ".tmp";
    return temporary;
}

std::string WriteFileAtomically(const fs::path& path, std::string_view text, FileAccess access) {
    std::error_code error;
    const fs::path folder = path.parent_path();
    // A bare file name has no parent, and there is then no folder to create or flush.
    if (!folder.empty()) {
        fs::create_directories(folder, error);
        if (error) return error.message();
    }
    const fs::path temporary = TemporaryFileFor(path);
    std::string problem = WriteAndFlush(temporary, text, access);
    if (problem.empty()) problem = Replace(temporary, path);
    if (!problem.empty()) {
        // The error code overload keeps a failed removal from throwing, and its result is dropped
        // so the first problem is the one returned.
        fs::remove(temporary, error);
        return problem;
    }
    if (!folder.empty()) FlushFolder(folder);
    return {};
}
