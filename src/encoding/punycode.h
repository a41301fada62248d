// Punycode (RFC 3492), the ASCII form of an internationalized domain label.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The label's ASCII form: the label itself when it is ASCII, else "xn--" and its Punycode;
// nothing when it is not well-formed UTF-8.
std::optional<std::string> asciiLabel(std::string_view utf8Label);
