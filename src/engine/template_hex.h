// The page's hex text as template bytes: strict hex digits, two per byte; the text ends at
// its first zero byte, and only zero bytes may follow it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/markup_scan.h"

// Whether the text is whole bytes within the template size limit.
bool fitsTheTemplateLimit(std::string_view hex);

// The whole template decoded at once: 0, 33 when the text breaks the rules above (or the
// markup limits) or is over the size limit, 7 when memory runs out.
int decodeTemplateHex(std::string_view hex, std::unique_ptr<char[]>& bytes, std::size_t& length);

// Told how many characters of the hex text have been read: the text before them is not
// read again.
using HexReadProgress = std::function<void(std::size_t characters)>;

// The template decoded piece by piece into the parser's own input buffer as it reads, the
// markup looked at before the parser sees it: the document is never held decoded whole.
class HexTemplateReader {
 public:
  // `hex` fits the template limit.
  explicit HexTemplateReader(std::string_view hex, HexReadProgress progress = {})
      : rest(hex), size(hex.size()), progress(std::move(progress)) {}

  // The next bytes decoded into `buffer` (at most `length`): their count, 0 at the end, -1
  // once refused. `read` is the same as libxml2's read callback.
  int next(char* buffer, std::size_t length);
  static int read(void* reader, char* buffer, int length);

  // Whether the text broke the rules or the markup limits (the parse is then stopped).
  bool refused() const { return refusal; }
  // Whether the parser took every byte: a parse that ends early has not seen them all.
  bool exhausted() const { return ended || rest.empty(); }

 private:
  std::string_view rest;
  std::size_t size;
  HexReadProgress progress;
  bool ended = false;
  bool refusal = false;
  MarkupScanner markup;
};
