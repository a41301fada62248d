/*
 * Decides how a template's bytes become UTF-8. The first four bytes go to libxml2's encoding
 * detection. UTF-16 and UCS-4 are named from that result, while EBCDIC and unusual UCS-4 byte
 * orders are refused. Anything else is settled by the XML declaration's encoding attribute.
 * readsAsUtf8 answers from the opening bytes alone, so a UTF-8 template can be read straight
 * through, and utf8TemplateText converts a whole text when needed.
 */
#include "engine/template_encoding.h"

#include <libxml/encoding.h>

#include <algorithm>
#include <cctype>

#include "platform/text_conversion.h"

namespace {

constexpr std::size_t kDeclarationSearch = 1024;
// The evidence window covers a three-byte BOM, the declaration searched up to 1024 bytes, and its
// two-character end "?>": 3 + 1024 + 2 = 1029, which is at most 1100.
static_assert(kEncodingEvidenceBytes >= 3 + kDeclarationSearch + 2, "a byte order mark, the declaration and its end");

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The value of the encoding pseudo-attribute of an ASCII-compatible XML declaration, or empty.
std::string declaredEncoding(std::string_view bytes) {
  bytes = bytes.substr(0, kEncodingEvidenceBytes);
  if (startsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (!startsWith(bytes, "<?xml")) return {};
  // Without "?>" the find gives npos, so the min caps the search at 1024 bytes.
  const std::string_view declaration = bytes.substr(0, std::min(bytes.find("?>"), kDeclarationSearch));
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  // Skips the eight letters of "encoding", then blanks and '=': for `encoding = "ISO-8859-1"` it
  // lands on the opening quote.
  at = declaration.find_first_not_of(" \t\r\n=", at + 8);
  if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\'')) return {};
  const std::size_t end = declaration.find(declaration[at], at + 1);
  if (end == std::string_view::npos) return {};
  return std::string(declaration.substr(at + 1, end - at - 1));
}

bool namesUtf8(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Compared in upper case, so "utf-8" matches too; ASCII text already reads as UTF-8.
  return name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII";
}

}  // namespace

namespace {

// The encoding to convert from; empty when the bytes are read as they are; nullopt when the
// engine does not read them.
std::optional<std::string> encodingToConvert(std::string_view bytes) {
  const auto* start = reinterpret_cast<const unsigned char*>(bytes.data());
  const int probed = static_cast<int>(std::min<std::size_t>(bytes.size(), 4));
  switch (xmlDetectCharEncoding(start, probed)) {
    case XML_CHAR_ENCODING_UTF16LE:
    case XML_CHAR_ENCODING_UTF16BE:
      // With no BOM, "<\0" means little-endian and "\0<" means big-endian. After a BOM neither
      // byte is '<', so plain "UTF-16" leaves the byte order to the BOM.
      return start[0] == 0x3C || start[1] == 0x3C ? (start[0] == 0x3C ? "UTF-16LE" : "UTF-16BE") : "UTF-16";
    case XML_CHAR_ENCODING_UCS4LE:
      return "UCS-4LE";
    case XML_CHAR_ENCODING_UCS4BE:
      return "UCS-4BE";
    case XML_CHAR_ENCODING_EBCDIC:
    case XML_CHAR_ENCODING_UCS4_2143:
    case XML_CHAR_ENCODING_UCS4_3412:
      return std::nullopt;
    default: {
      const std::string declared = declaredEncoding(bytes);
      // No declaration, or one naming UTF-8 or ASCII, yields empty: the bytes are used as they
      // are.
      return declared.empty() || namesUtf8(declared) ? std::string() : declared;
    }
  }
}

}  // namespace

bool readsAsUtf8(std::string_view start) {
  const std::optional<std::string> encoding = encodingToConvert(start);
  return encoding && encoding->empty();
}

std::optional<std::string_view> utf8TemplateText(std::string_view bytes, std::string& storage) {
  const std::optional<std::string> encoding = encodingToConvert(bytes);
  if (!encoding) return std::nullopt;
  // A view into the caller's bytes; `storage` is left untouched.
  if (encoding->empty()) return bytes;
  if (!convertToUtf8(bytes, encoding->c_str(), storage)) return std::nullopt;
  return std::string_view(storage);
}
