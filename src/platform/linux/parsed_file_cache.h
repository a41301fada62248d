// What was made of a file, kept while the file is unchanged: opening the store again then
// costs a stat per file instead of a read and a parse.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/linux/store_file.h"

template <class Parsed>
class ParsedFileCache {
 public:
  // Parses the file's bytes; null when they hold nothing of use (that is kept too).
  using Parser = std::shared_ptr<const Parsed> (*)(std::vector<unsigned char> data);

  // What `parse` makes of the file now; null when it cannot be read (as readStoreFile).
  std::shared_ptr<const Parsed> get(const std::filesystem::path& file, Parser parse) {
    const std::optional<FileStamp> now = storeFileStamp(file);
    const std::lock_guard<std::mutex> lock(mutex);
    if (!now) {
      entries.erase(file);
      return nullptr;
    }
    if (auto found = entries.find(file); found != entries.end() && found->second.stamp == *now) {
      return found->second.parsed;
    }
    std::vector<unsigned char> data;
    FileStamp stamp;
    if (!readStoreFile(file, data, &stamp)) {
      entries.erase(file);
      return nullptr;
    }
    std::shared_ptr<const Parsed> parsed = parse(std::move(data));
    entries[file] = {stamp, parsed};
    return parsed;
  }

  void clear() {
    const std::lock_guard<std::mutex> lock(mutex);
    entries.clear();
  }

 private:
  struct Entry {
    FileStamp stamp;
    std::shared_ptr<const Parsed> parsed;
  };
  std::mutex mutex;
  std::map<std::filesystem::path, Entry> entries;
};
