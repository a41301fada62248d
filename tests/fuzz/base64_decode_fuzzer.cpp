#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "encoding/base64_codec.h"

// Any text, any capacity: the decoder stays inside both buffers and keeps its length rule.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::size_t capacity = 1 + data[0] * 4;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<unsigned char> bytes(capacity);
  std::size_t length = capacity;
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  const int code = base64Decode(text.c_str(), text.size(), bytes.data(), &length, PEM_CERTIFICATE);
  if (code != 0 && length != capacity) __builtin_trap();
  if (code == 0 && length + 2 > capacity) __builtin_trap();
  return 0;
}
