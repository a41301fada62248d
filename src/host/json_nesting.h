// How deep a JSON text nests, found without parsing it: a parser and a tree of a text nested
// hundreds of thousands deep would recurse that deep.
#pragma once

#include <string_view>

// Whether no array or object in `text` lies deeper than `limit` (brackets inside strings do
// not count). Linear in the text; says nothing of whether the text is otherwise valid.
bool jsonNestingWithin(std::string_view text, int limit);
