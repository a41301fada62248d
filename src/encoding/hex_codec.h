// Hex text: two digits per byte, high nibble first; written in upper case, read in either.
// Both functions hand back a new buffer from malloc that the caller frees with free.
#pragma once

#include <cstddef>

// Decodes `text`. Result 0; 6 when text is absent or has an odd number of characters (then
// *length holds that number and *bytes is untouched); 7 when no memory. A character that is
// not a hex digit counts as 0. With terminate = 1 a zero byte follows the data.
int hexDecode(const char* text, unsigned char** bytes, std::size_t* length, int terminate);

// Decodes `digits` characters (an even number) into digits / 2 bytes at `bytes`, reading both
// cases. False at the first character that is not a hex digit; the bytes are then partly
// written.
bool hexDecodeStrict(const char* text, std::size_t digits, unsigned char* bytes);

// Writes the 2 * length upper-case digits of `length` bytes at `text`, without a terminator.
void hexEncodeInto(const unsigned char* bytes, std::size_t length, char* text);

// Encodes `length` bytes into a new text of 2 * length upper-case digits and a terminating
// zero. Result 0; 6 when bytes is absent (*text untouched); 7 when no memory or the text's
// length cannot be represented (*text null).
int hexEncode(const unsigned char* bytes, std::size_t length, char** text);
