// Reading a file of the store, or one the user names to the store tool. Only a regular file
// (after following symbolic links) of a sane size is read, opened without blocking: a
// directory, a FIFO or a device named like a key cannot abort, hang or flood the reader.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

// Keys and certificates are a few KB; a PKCS #12 file with its chain a few more.
inline constexpr std::size_t kMaxStoreFileBytes = std::size_t{1} << 20;

// What tells one version of a file from another without reading it: a rewrite in place
// changes the times, a replacement the inode.
struct FileStamp {
  unsigned long long device = 0, inode = 0, size = 0;
  long long modifiedNanoseconds = 0, changedNanoseconds = 0;

  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNanoseconds == other.modifiedNanoseconds && changedNanoseconds == other.changedNanoseconds;
  }
};

// False when the file is missing, not a regular file, larger than the limit, or unreadable.
// `stamp`, when given, receives the stamp of the file that was read.
bool readStoreFile(const std::filesystem::path& file, std::vector<unsigned char>& data, FileStamp* stamp = nullptr);

// The stamp of the file a read would open now; empty when it is missing or no regular file.
std::optional<FileStamp> storeFileStamp(const std::filesystem::path& file);
