#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/support_log.h"

namespace {

const char* logFile() {
  const char* file = std::getenv("OVREL_SIGN_LOG");
  return file != nullptr && *file != '\0' ? file : nullptr;
}

}  // namespace

bool supportLogEnabled() { return logFile() != nullptr; }

// One write of the whole line to a file opened for appending: lines of processes writing at
// once do not mix. The log is the user's own: nobody else reads it.
void appendSupportLogLine(const std::string& line) {
  const char* file = logFile();
  if (file == nullptr) return;
  const int descriptor = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return;
  const ssize_t written = write(descriptor, line.data(), line.size());
  static_cast<void>(written);  // a log that cannot be written changes no answer
  close(descriptor);
}
