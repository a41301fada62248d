// A template's bytes as UTF-8 text. The engine looks at the markup before the parser does,
// so a template in another encoding is converted first, and the parser then reads the
// converted text with its encoding declaration ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How many bytes from a template's start show whether it reads as UTF-8.
inline constexpr std::size_t kEncodingEvidenceBytes = 1100;

// Whether a template beginning with `start` (its first kEncodingEvidenceBytes, or all of it)
// is UTF-8 or says it is ASCII, and is read as it is.
bool readsAsUtf8(std::string_view start);

// The text as it is when it is UTF-8 (or says it is ASCII), else converted into `storage`.
// Empty when the encoding is unknown, is one the engine does not read (EBCDIC, UCS-4 in an
// unusual byte order), or the bytes do not convert.
std::optional<std::string_view> utf8TemplateText(std::string_view bytes, std::string& storage);
