// The bytes of Base64 text as XML carries it (certificates, signature values, time-stamps), with
// line breaks and spaces.
#pragma once

#include <string>

// Empty when the text is not Base64.
std::string decodeBase64Text(const std::string& text);
