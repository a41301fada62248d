// Between UTF-8, the system's own text everywhere above the platform, and the UTF-16 of
// Windows' wide-character functions.
#pragma once

#include <string>
#include <string_view>

// False for text that does not convert.
bool toUtf8(std::wstring_view wide, std::string& utf8);
// Empty for text that does not convert.
std::wstring wideOf(std::string_view utf8);
