// Small read-only file-system helpers for sysfs-like trees.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Names in a directory (without "." and ".."), in no particular order. Nothing when it cannot
// be read; *err then holds the errno (ENOENT for a missing directory).
std::optional<std::vector<std::string>> ListDirectory(const std::string& path, int* err = nullptr);

// A sysfs attribute: at most maxBytes of the file, trailing newlines removed. Nothing when the
// file cannot be read.
std::optional<std::string> ReadAttribute(const std::string& path, std::size_t maxBytes = 4096);

bool IsDirectory(const std::string& path);

// The path with every symlink resolved; nothing when it does not exist.
std::optional<std::string> CanonicalPath(const std::string& path);

// relative, taken from the folder of the running program's own file (/proc/self/exe, every
// symlink resolved), with "." and ".." folded; nothing when the kernel does not say where the
// program lies.
std::optional<std::string> BesideOwnExecutable(const std::string& relative);

}  // namespace platform
