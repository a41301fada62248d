// A page's hex text read the way the parser reads it, piece by piece (the fuzzer chooses the
// pieces' sizes), against the whole-text decode: the same document, or the same refusal; and
// the markup scanner fed those pieces counts what it counts over the whole.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/markup_scan.h"
#include "engine/template_hex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t pieceState = static_cast<uint32_t>(data[0]) << 8 | data[1];
  const std::string_view hex(reinterpret_cast<const char*>(data + 2), size - 2);
  if (!fitsTheTemplateLimit(hex)) return 0;
  const auto nextPieceSize = [&pieceState] {
    pieceState = pieceState * 1103515245u + 12345u;
    return 1 + (pieceState >> 16) % 4096;
  };

  std::unique_ptr<char[]> whole;
  std::size_t wholeLength = 0;
  const int wholeCode = decodeTemplateHex(hex, whole, wholeLength);

  HexTemplateReader reader(hex);
  std::string streamed;
  MarkupScanner scanner;
  char buffer[4096];
  for (int count; (count = reader.next(buffer, nextPieceSize())) > 0;) {
    streamed.append(buffer, static_cast<std::size_t>(count));
    scanner.feed(std::string_view(buffer, static_cast<std::size_t>(count)));
  }
  if (wholeCode == 7) return 0;  // out of memory: nothing to compare
  if (reader.refused() != (wholeCode != 0)) __builtin_trap();
  if (wholeCode != 0) return 0;
  const std::string_view document(whole.get(), wholeLength);
  if (streamed != document) __builtin_trap();
  if (scanner.mostAttributes() != mostAttributesOnOneTag(document)) __builtin_trap();
  return 0;
}
