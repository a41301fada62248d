// Text in a named character encoding converted to UTF-8 with the platform's own tables.
#pragma once

#include <string>
#include <string_view>

// False when the encoding is unknown to the platform or the bytes do not convert.
bool convertToUtf8(std::string_view bytes, const char* encoding, std::string& converted);

