#include "host/plain_string_member.h"

#include <cstdint>
#include <cstring>

namespace {

bool isPlain(unsigned char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; }

constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Whether a byte of `word` is below `limit` (at most 0x80), or has its high bit set.
std::uint64_t hasByteBelow(std::uint64_t word, std::uint64_t limit) { return ((word - kEachByte * limit) | word) & kHighBits; }

// Whether a byte of `word` is above 0x7e, below 0x20, or a backslash; eight at a time, since a
// part holds a megabyte. The quote is not looked for: the range ends at the first one.
bool wordIsPlain(std::uint64_t word) {
  const std::uint64_t aboveTilde = (word + kEachByte * (0x7f - 0x7e)) & kHighBits;  // 0x7f and up
  return (hasByteBelow(word, 0x20) | aboveTilde | hasByteBelow(word ^ (kEachByte * '\\'), 1)) == 0;
}

// Whether every character of the range is plain, the range holding no quote.
bool allPlain(const char* begin, const char* end) {
  for (; end - begin >= 8; begin += 8) {
    std::uint64_t word;
    std::memcpy(&word, begin, sizeof word);
    if (!wordIsPlain(word)) return false;
  }
  for (; begin != end; ++begin) {
    if (!isPlain(static_cast<unsigned char>(*begin))) return false;
  }
  return true;
}

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipWhiteSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && isWhiteSpace(text[at])) ++at;
  return at;
}

// Past the closing quote of the string opening at `at`.
std::size_t skipString(std::string_view text, std::size_t at) {
  for (++at; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return text.size();
}

// Past the value starting at `at`: a string, a nested array or object, or a literal.
std::size_t skipValue(std::string_view text, std::size_t at) {
  if (at < text.size() && text[at] == '"') return skipString(text, at);
  int depth = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      at = skipString(text, at);
      continue;
    }
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') {
      if (depth == 0) return at;
      if (--depth == 0) return at + 1;
    }
    if (depth == 0 && (c == ',' || isWhiteSpace(c))) return at;
    ++at;
  }
  return at;
}

std::optional<PlainStringMember> plainValueAt(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '"') return std::nullopt;
  const char* begin = text.data() + at + 1;
  const auto* quote = static_cast<const char*>(std::memchr(begin, '"', text.size() - at - 1));
  if (quote == nullptr || !allPlain(begin, quote)) return std::nullopt;
  return PlainStringMember{at + 1, static_cast<std::size_t>(quote - text.data())};
}

}  // namespace

std::optional<PlainStringMember> plainStringMember(std::string_view text, std::string_view key) {
  std::size_t at = skipWhiteSpace(text, 0);
  if (at >= text.size() || text[at] != '{') return std::nullopt;
  for (at = skipWhiteSpace(text, at + 1); at < text.size() && text[at] == '"';) {
    const std::size_t keyEnd = skipString(text, at);
    const std::string_view name = text.substr(at + 1, keyEnd - at - 2);
    at = skipWhiteSpace(text, keyEnd);
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    at = skipWhiteSpace(text, at + 1);
    if (name == key) return plainValueAt(text, at);
    at = skipWhiteSpace(text, skipValue(text, at));
    if (at >= text.size() || text[at] != ',') return std::nullopt;
    at = skipWhiteSpace(text, at + 1);
  }
  return std::nullopt;
}
