// Unsigned numbers of any length, given as bytes most significant first, in decimal text:
// how XML-Signature writes a certificate's serial number.
#pragma once

#include <string>
#include <vector>

// "0" for no bytes or only zero bytes; otherwise no leading zeros.
std::string decimalText(std::vector<unsigned char> bigEndian);
