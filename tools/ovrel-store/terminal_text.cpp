/*
 * Rewrites names for printing on a terminal and measures them. visibleText walks UTF-8 code points
 * and escapes any that could steer the terminal. displayWidth adds up wcwidth columns, so column
 * can pad the escaped text to a fixed width.
 */
#include "terminal_text.h"

#include <cstdio>
#include <cwchar>

#include "encoding/utf8.h"

namespace {

bool isBidirectionalMark(char32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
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
    const std::size_t length = decodeUtf8(utf8, code);
    // Invalid or truncated sequences (length 0), C0 controls and DEL are escaped one byte at a
    // time, so ESC becomes "\x1b", and decoding resumes at the next byte.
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
    const std::size_t length = decodeUtf8(utf8, code);
    // An undecodable byte counts as one column; wcwidth's -1 for unprintable characters and 0 for
    // combining marks add nothing, and its answers depend on the current locale.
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
