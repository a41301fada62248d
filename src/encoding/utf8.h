// Reading UTF-8 one character at a time.
#pragma once

#include <cstddef>
#include <string_view>

// The code point at the start of `text` and the bytes it takes; 0 bytes when the text is
// empty or does not start with a well-formed UTF-8 character (overlong forms, surrogates and
// values past U+10FFFF included).
std::size_t decodeUtf8(std::string_view text, char32_t& code);
