// Finds a top-level member of a JSON object whose string value JSON takes byte for byte
// (printable ASCII without quote or backslash: a document's hex), so that a request part's
// megabyte of data is not run through the JSON lexer: the rest of the frame is parsed as
// usual with the value left empty.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

struct PlainStringMember {
  std::size_t begin;  // the value's first character, just past its opening quote
  std::size_t end;    // its closing quote
};

// The member named `key` (written without escapes) of the object `text` is, when its value is
// such a string; nothing otherwise, or when `text` is not shaped as an object up to it. Says
// nothing of whether the rest of `text` is valid JSON.
std::optional<PlainStringMember> plainStringMember(std::string_view text, std::string_view key);
