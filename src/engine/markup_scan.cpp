#include "engine/markup_scan.h"

#include <algorithm>

namespace {

constexpr std::size_t kEnd = std::string_view::npos;

// The position just after `terminator`, searched from `from`; the end when it is missing.
std::size_t after(std::string_view text, std::size_t from, std::string_view terminator) {
  const std::size_t found = text.find(terminator, from);
  return found == kEnd ? text.size() : found + terminator.size();
}

bool startsAt(std::string_view text, std::size_t position, std::string_view prefix) {
  return text.compare(position, prefix.size(), prefix) == 0;
}

// Past a document type declaration: its internal subset may hold quoted '>' and comments.
std::size_t afterDoctype(std::string_view text, std::size_t position) {
  bool inSubset = false;
  for (std::size_t i = position; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = text.find(c, i + 1);
      if (i == kEnd) return text.size();
    } else if (startsAt(text, i, "<!--")) {
      i = after(text, i + 4, "-->") - 1;
    } else if (startsAt(text, i, "<?")) {
      i = after(text, i + 2, "?>") - 1;
    } else if (c == '[') {
      inSubset = true;
    } else if (c == ']') {
      inSubset = false;
    } else if (c == '>' && !inSubset) {
      return i + 1;
    }
  }
  return text.size();
}

// Past a start tag, counting its attributes: each has one '=' outside the quoted values.
std::size_t afterStartTag(std::string_view text, std::size_t position, std::size_t& attributes) {
  attributes = 0;
  for (std::size_t i = position; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = text.find(c, i + 1);
      if (i == kEnd) return text.size();
    } else if (c == '=') {
      ++attributes;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return text.size();
}

}  // namespace

std::size_t mostAttributesOnOneTag(std::string_view text) {
  std::size_t most = 0;
  for (std::size_t i = text.find('<'); i != kEnd && i < text.size(); i = text.find('<', i)) {
    if (startsAt(text, i, "<!--")) {
      i = after(text, i + 4, "-->");
    } else if (startsAt(text, i, "<![CDATA[")) {
      i = after(text, i + 9, "]]>");
    } else if (startsAt(text, i, "<?")) {
      i = after(text, i + 2, "?>");
    } else if (startsAt(text, i, "<!")) {
      i = afterDoctype(text, i + 2);
    } else if (startsAt(text, i, "</")) {
      i = after(text, i + 2, ">");
    } else {
      std::size_t attributes = 0;
      i = afterStartTag(text, i + 1, attributes);
      most = std::max(most, attributes);
    }
  }
  return most;
}
