#include "host/browser_channel.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

bool notInherited(int descriptor) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  return handle != INVALID_HANDLE_VALUE && SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

// In text mode the C library would turn LF into CR LF and stop reading at Ctrl-Z: frames are
// bytes. Frames go out on a descriptor of their own; standard output goes to standard error.
int takeBrowserChannel() {
  if (_setmode(_fileno(stdin), _O_BINARY) < 0 || _setmode(_fileno(stdout), _O_BINARY) < 0) return -1;
  const int channel = _dup(_fileno(stdout));
  if (channel < 0) return -1;
  if (_fileno(stderr) < 0 || _dup2(_fileno(stderr), _fileno(stdout)) < 0) std::freopen("NUL", "wb", stdout);
  if (!notInherited(channel) || !notInherited(_fileno(stdin))) return -1;
  return channel;
}
