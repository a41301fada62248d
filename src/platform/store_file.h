// Reading a file of the store, or one the user names to the store tool. Only a regular file
// (after following symbolic links) of a sane size is read, opened without blocking: a
// directory, a FIFO or a device named like a key cannot abort, hang or flood the reader.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

// Keys and certificates are a few KB; a PKCS #12 file with its chain a few more.
inline constexpr std::size_t kMaxStoreFileBytes = std::size_t{1} << 20;

// False when the file is missing, not a regular file, larger than the limit, or unreadable.
bool readStoreFile(const std::filesystem::path& file, std::vector<unsigned char>& data);
