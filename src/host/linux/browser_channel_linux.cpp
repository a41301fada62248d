#include "host/browser_channel.h"

#include <fcntl.h>
#include <unistd.h>

// Frames go out on a descriptor of their own, and whatever else would print to standard output
// goes to standard error.
int takeBrowserChannel() {
  const int channel = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (channel < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0 || fcntl(STDIN_FILENO, F_SETFD, FD_CLOEXEC) < 0) return -1;
  return channel;
}
