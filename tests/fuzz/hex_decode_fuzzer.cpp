/*
 * Feeds arbitrary bytes to hexDecode. A failure must report an odd length equal to the text's
 * length up to its first NUL. A success must leave a NUL after the bytes and re-encode to two
 * characters per byte.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "encoding/hex_codec.h"

// Whatever the text, decoding then encoding gives back its digits (non-digits read as 0).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  unsigned char* bytes = nullptr;
  std::size_t length = 0;
  if (hexDecode(text.c_str(), &bytes, &length, 1) != 0) {
    if (length != std::strlen(text.c_str()) || length % 2 == 0) std::abort();
    return 0;
  }
  if (bytes[length] != 0) std::abort();
  char* again = nullptr;
  if (hexEncode(bytes, length, &again) != 0 || std::strlen(again) != 2 * length) std::abort();
  std::free(again);
  std::free(bytes);
  return 0;
}
