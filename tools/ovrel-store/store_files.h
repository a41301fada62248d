// Changing the store's files so that concurrent runs of the tool never lose an entry: one
// advisory lock over the store (new files are created under their final names only when no
// file of that name exists: WholeFileWriter's CreateNew).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

// Holds the store's lock (an exclusive flock on DIR/.lock) for its lifetime.
class StoreLock {
 public:
  explicit StoreLock(const std::filesystem::path& directory);
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  ~StoreLock();

  bool held() const { return descriptor >= 0; }

 private:
  int descriptor = -1;
};

// One above the highest import number (the digits before the first '-') of the store's files.
long nextImportNumber(const std::filesystem::path& directory);
