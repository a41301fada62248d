/*
 * Converts bytes in a named encoding to UTF-8 with iconv, growing the output whenever iconv
 * reports it is full. On success converted holds exactly the written bytes.
 */
#include <iconv.h>

#include <cerrno>
#include <memory>

#include "platform/text_conversion.h"

namespace {

struct IconvClose {
  void operator()(void* descriptor) const { iconv_close(static_cast<iconv_t>(descriptor)); }
};

}  // namespace

bool convertToUtf8(std::string_view bytes, const char* encoding, std::string& converted) {
  const iconv_t opened = iconv_open("UTF-8", encoding);
  if (opened == reinterpret_cast<iconv_t>(-1)) return false;
  const std::unique_ptr<void, IconvClose> descriptor(opened);
  // The first guess is one and a half times the input plus 16: 10 bytes get 31.
  converted.resize(bytes.size() + bytes.size() / 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::size_t written = 0;
  while (inLeft > 0) {
    char* out = converted.data() + written;
    std::size_t outLeft = converted.size() - written;
    // iconv advances in, inLeft, out and outLeft itself, so written is recomputed from the room
    // left.
    const std::size_t result = iconv(opened, &in, &inLeft, &out, &outLeft);
    written = converted.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) break;
    // Any error other than a full buffer, such as an invalid or incomplete sequence, fails the
    // conversion.
    if (errno != E2BIG) return false;
    converted.resize(converted.size() * 2);
  }
  converted.resize(written);
  return true;
}
