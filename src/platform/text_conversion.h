// Text in a named character encoding converted to UTF-8 with the platform's own tables.
#pragma once

#include <string>
#include <string_view>

// False when the encoding is unknown to the platform or the bytes do not convert.
bool convertToUtf8(std::string_view bytes, const char* encoding, std::string& converted);

// A text the platform's 8-bit ("A") functions gave, such as a certificate's name, as UTF-8:
// on Windows they write the ANSI code page, which XML cannot carry as it is.
std::string platformTextAsUtf8(std::string_view text);
