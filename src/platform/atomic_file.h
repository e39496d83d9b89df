#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Replaces a file's contents all at once: the text goes to a temporary file beside it, is
// flushed to the disk, and is renamed over the old file. A crash or a full disk leaves the old
// file whole (and at worst the temporary file behind, which the next write replaces). Creates
// the folder when it is missing. Returns an empty string, or what went wrong.
// A private file (a key) is readable and writable by its owner alone where the system can say so.
enum class FileAccess { Everyone, OwnerOnly };
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                                FileAccess access = FileAccess::Everyone);

// The temporary file a write to `path` goes through.
std::filesystem::path TemporaryFileFor(const std::filesystem::path& path);
