#include "terminal_text.h"

#include <cstdio>
#include <cwchar>

namespace {

bool isBidirectionalMark(char32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// The code point at the start of `text` and the bytes it takes; 0 bytes when it is not UTF-8.
std::size_t decode(std::string_view text, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
  code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  return length;
}

std::string escaped(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string visibleText(std::string_view utf8) {
  std::string visible;
  while (!utf8.empty()) {
    char32_t code = 0;
    const std::size_t length = decode(utf8, code);
    if (length == 0 || code < 0x20 || code == 0x7F) {
      visible += escaped("\\x%02x", static_cast<unsigned char>(utf8[0]));
      utf8.remove_prefix(1);
      continue;
    }
    if ((code >= 0x80 && code <= 0x9F) || isBidirectionalMark(code)) {
      visible += escaped("\\u%04x", static_cast<unsigned>(code));
    } else {
      visible.append(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
  return visible;
}

std::size_t displayWidth(std::string_view utf8) {
  std::size_t width = 0;
  while (!utf8.empty()) {
    char32_t code = 0;
    const std::size_t length = decode(utf8, code);
    const int columns = length == 0 ? 1 : wcwidth(static_cast<wchar_t>(code));
    width += columns > 0 ? static_cast<std::size_t>(columns) : 0;
    utf8.remove_prefix(length == 0 ? 1 : length);
  }
  return width;
}

std::string column(std::string_view text, std::size_t width) {
  std::string shown = visibleText(text);
  const std::size_t taken = displayWidth(shown);
  if (taken < width) shown.append(width - taken, ' ');
  return shown;
}
