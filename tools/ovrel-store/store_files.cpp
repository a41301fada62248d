/*
 * Serializes changes to the store with an exclusive flock on DIR/.lock, held as long as
 * StoreLock's descriptor is open. It also picks the next import number by scanning the names in
 * the directory.
 */
#include "store_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace fs = std::filesystem;

StoreLock::StoreLock(const fs::path& directory) {
  // O_NOFOLLOW refuses a symbolic link in place of the lock file, and O_CLOEXEC keeps the
  // descriptor out of child processes.
  descriptor = open((directory / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return;
  // Blocks until the lock is free and retries after a signal interrupts; any other error closes
  // the file and leaves held() false.
  while (flock(descriptor, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    close(descriptor);
    descriptor = -1;
    return;
  }
}

StoreLock::~StoreLock() {
  if (descriptor >= 0) close(descriptor);  // releases the lock
}

long nextImportNumber(const fs::path& directory) {
  long highest = 0;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::size_t dash = name.find('-');
    // Only names of one or more digits directly followed by '-' count: "0012-x.key" gives 12,
    // while "12a-x" and "-x" are skipped. An unreadable directory ends the scan, giving 1.
    if (dash == 0 || dash == std::string::npos || name.find_first_not_of("0123456789") != dash) continue;
    errno = 0;
    const long number = std::strtol(name.c_str(), nullptr, 10);
    // An out-of-range value is ignored, so highest + 1 cannot overflow.
    if (errno == 0 && number < LONG_MAX) highest = std::max(highest, number);
  }
  return highest + 1;
}
