// A look at a template's markup before the parser reads it, for what would make the parser
// itself slow.
#pragma once

#include <cstddef>
#include <string_view>

// The largest number of attributes (namespace declarations included) on one start tag of
// UTF-8 text. Comments, CDATA sections, processing instructions and the document type
// declaration are passed over; text that is not well-formed may be miscounted, and the
// parser refuses it anyway.
std::size_t mostAttributesOnOneTag(std::string_view text);
