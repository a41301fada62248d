/*
 * Converts text in a named encoding to UTF-8. UTF-16 names are decoded here byte by byte, other
 * names are mapped to a Windows code page, and both end as wide text passed to toUtf8. Names are
 * compared in lower case; unknown names and invalid bytes give false.
 */
#include "platform/text_conversion.h"
#include "platform/windows/wide_text.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/cryptoapi.h"

namespace {

std::string lowerCase(std::string text) {
  // Cast to unsigned char first, so bytes above 127 are a valid argument to tolower.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The number after `prefix` in `name`, when that is all digits (at most `most` of them); else 0.
UINT numberAfter(const std::string& name, const std::string& prefix, std::size_t most) {
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string digits = name.substr(prefix.size());
  // The digit limit keeps stoul from overflowing; for example windows-12345 has five digits and
  // gives 0.
  if (digits.empty() || digits.size() > most || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return 0;
  return static_cast<UINT>(std::stoul(digits));
}

// The Windows code page of an encoding name, 0 when there is none here.
UINT codePageOf(const std::string& name) {
  struct Named {
    const char* name;
    UINT codePage;
  };
  // Fixed names are checked before the numbered prefixes.
  static const Named kNames[] = {{"latin1", 28591}, {"latin2", 28592}, {"us-ascii", 20127}, {"ascii", 20127}};
  for (const Named& named : kNames) {
    if (name == named.name) return named.codePage;
  }
  for (const char* prefix : {"windows-", "cp"}) {
    // windows-1252 and cp1252 both give 1252.
    if (const UINT codePage = numberAfter(name, prefix, 4)) return codePage;
  }
  for (const char* prefix : {"iso-8859-", "iso8859-", "iso_8859-"}) {
    // The part number is added to a base, so iso-8859-15 gives 28590 + 15 = 28605; a part of 0
    // gives nothing.
    if (const UINT part = numberAfter(name, prefix, 2)) return 28590 + part;
  }
  return 0;
}

// UTF-16 in the byte order given, or (for plain "UTF-16") the one its byte order mark names.
bool utf16ToUtf8(std::string_view bytes, const std::string& name, std::string& converted) {
  bool bigEndian = name == "utf-16be";
  if (name == "utf-16" && bytes.size() >= 2) {
    // For plain utf-16, FE FF marks big-endian and FF FE little-endian, and either mark is
    // dropped. With no mark the text is read as little-endian, so FE FF 00 41 reads as a single A.
    bigEndian = bytes[0] == '\xFE' && bytes[1] == '\xFF';
    if (bigEndian || (bytes[0] == '\xFF' && bytes[1] == '\xFE')) bytes.remove_prefix(2);
  }
  // An odd byte count cannot be UTF-16.
  if (bytes.size() % 2 != 0) return false;
  std::wstring wide(bytes.size() / 2, L'\0');
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    wide[i] = static_cast<wchar_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  return toUtf8(wide, converted);
}

// 8-bit text of a code page, through the platform's wide characters.
bool codePageToUtf8(UINT codePage, std::string_view bytes, std::string& converted) {
  // MultiByteToWideChar takes an int count, so longer input is refused.
  if (bytes.size() > INT_MAX) return false;
  // Empty input is handled here because the sizing call below returns 0 for it, which would read
  // as failure.
  if (bytes.empty()) {
    converted.clear();
    return true;
  }
  const int count = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), count, nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  // MB_ERR_INVALID_CHARS makes bytes with no mapping in the code page fail the conversion instead
  // of being replaced.
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), count, wide.data(), length) != length) {
    return false;
  }
  return toUtf8(wide, converted);
}

}  // namespace

bool convertToUtf8(std::string_view bytes, const char* encoding, std::string& converted) {
  const std::string name = lowerCase(encoding);
  if (name == "utf-16" || name == "utf-16le" || name == "utf-16be") return utf16ToUtf8(bytes, name, converted);
  const UINT codePage = codePageOf(name);
  return codePage != 0 && codePageToUtf8(codePage, bytes, converted);
}
