/*
 * Turns the page's hex text into template bytes, either whole or through libxml2's read callback.
 * Both paths go through next. It decodes as many whole bytes as fit, cuts the text at the first
 * zero byte, and feeds each piece to the markup scanner. Once refused, every later call returns
 * -1.
 */
#include "engine/template_hex.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "encoding/hex_codec.h"
#include "engine/template_limits.h"
#include "result_codes.h"

namespace {

// After the first zero byte, only zero bytes.
bool onlyZeroBytes(std::string_view hex) { return hex.find_first_not_of('0') == std::string_view::npos; }

}  // namespace

bool fitsTheTemplateLimit(std::string_view hex) {
  // Six hex digits make 3 bytes; an odd count is refused.
  return hex.size() % 2 == 0 && hex.size() / 2 <= kMaxTemplateBytes;
}

int decodeTemplateHex(std::string_view hex, std::unique_ptr<char[]>& bytes, std::size_t& length) {
  if (!fitsTheTemplateLimit(hex)) return kTemplateRejected;
  bytes.reset(new (std::nothrow) char[hex.size() / 2]);
  if (!bytes) return kOutOfMemory;
  // One piece as long as the whole: the same rules as when the parser reads in pieces.
  HexTemplateReader reader(hex);
  const int count = reader.next(bytes.get(), hex.size() / 2);
  if (count < 0) return kTemplateRejected;
  length = static_cast<std::size_t>(count);
  return kOk;
}

int HexTemplateReader::read(void* reader, char* buffer, int length) {
  return static_cast<HexTemplateReader*>(reader)->next(buffer, static_cast<std::size_t>(std::max(length, 0)));
}

int HexTemplateReader::next(char* buffer, std::size_t length) {
  if (refusal) return -1;
  if (ended) return 0;
  std::size_t count = std::min(length, rest.size() / 2);
  if (!hexDecodeStrict(rest.data(), 2 * count, reinterpret_cast<unsigned char*>(buffer))) {
    refusal = true;
    return -1;
  }
  // If "ab\0\0" was decoded, the count drops from 4 to 2, and all hex digits from the zero byte on
  // must be '0'.
  if (const auto* zero = static_cast<const char*>(std::memchr(buffer, '\0', count))) {
    count = static_cast<std::size_t>(zero - buffer);
    ended = true;
    refusal = !onlyZeroBytes(rest.substr(2 * count));
  }
  rest.remove_prefix(2 * count);
  // Reports the hex characters consumed so far.
  if (progress) progress(size - rest.size());
  markup.feed({buffer, count});
  // Checked after each piece, so an overlong tag stops the parse mid-read.
  if (markup.mostAttributes() > kMaxAttributesPerElement) refusal = true;
  return refusal ? -1 : static_cast<int>(count);
}
