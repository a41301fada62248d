// The limits a page's template must keep, each far above any real template. libxml2's own
// size limits are lifted for large attachments; these bound what stays costly in it.
#pragma once

#include <cstddef>

// The template's bytes after hex decoding.
inline constexpr std::size_t kMaxTemplateBytes = std::size_t{256} << 20;

// Attributes on one start tag, namespace declarations included: the parser checks each
// against all the others before it.
inline constexpr std::size_t kMaxAttributesPerElement = 1000;

// Elements nested in one another.
inline constexpr std::size_t kMaxElementDepth = 256;
