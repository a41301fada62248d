/*
 * Writes OUT.xml through a temporary file beside it. The temporary is created by mkstemp, filled,
 * synced and then renamed over the path. On any failure the temporary is removed and the path is
 * left as it was.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// write may accept fewer bytes than asked, so the loop resumes where it stopped; 0 or -1 is
// failure. fsync puts the data on disk before the rename makes it visible.
bool writeAll(int descriptor, const std::string& content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t count = ::write(descriptor, content.data() + written, content.size() - written);
    if (count <= 0) return false;
    written += static_cast<std::size_t>(count);
  }
  return ::fsync(descriptor) == 0;
}

}  // namespace

bool writeOutputFile(const std::string& path, const std::string& content) {
  // The temporary is in the same directory, so the rename stays on one filesystem. mkstemp
  // replaces the XXXXXX in a writable buffer, giving for example "out.xml.a1B2c3".
  std::string temporary = path + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) return false;
  // mkstemp makes the file private; the result gets the usual permissions (the tool is single-threaded).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With the common mask 022 this gives mode 0644. The content is written only if the chmod
  // succeeded.
  const bool written = ::fchmod(descriptor, 0666 & ~mask) == 0 && writeAll(descriptor, content);
  const bool closed = ::close(descriptor) == 0;
  // Renamed only when both writing and closing succeeded.
  const bool done = written && closed && std::rename(name.data(), path.c_str()) == 0;
  if (!done) std::remove(name.data());
  return done;
}
