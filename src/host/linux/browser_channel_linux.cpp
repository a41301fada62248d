#include "host/browser_channel.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// A request's parts are a megabyte each: pipes of that size (the system's usual most) carry one
// in a single read and write instead of sixteen of the default 64 KiB, each a switch between
// browser and host. Where the system allows less, or the channel is no pipe, it stays as it is.
constexpr int kPipeBytes = 1 << 20;

}  // namespace

// Frames go out on a descriptor of their own, and whatever else would print to standard output
// goes to standard error.
int takeBrowserChannel() {
  const int channel = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (channel < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0 || fcntl(STDIN_FILENO, F_SETFD, FD_CLOEXEC) < 0) return -1;
  fcntl(STDIN_FILENO, F_SETPIPE_SZ, kPipeBytes);
  fcntl(channel, F_SETPIPE_SZ, kPipeBytes);
  return channel;
}
