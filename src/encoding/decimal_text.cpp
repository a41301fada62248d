#include "encoding/decimal_text.h"

#include <algorithm>

namespace {
constexpr unsigned kChunk = 1000000000;  // nine decimal digits per division
constexpr int kChunkDigits = 9;
}  // namespace

// Schoolbook division of the whole number by 10^9, collecting the remainders from the least
// significant end; serial numbers are at most 20 bytes, so the quadratic cost is nothing.
std::string decimalText(std::vector<unsigned char> bigEndian) {
  std::string digits;
  auto first = std::find_if(bigEndian.begin(), bigEndian.end(), [](unsigned char byte) { return byte != 0; });
  while (first != bigEndian.end()) {
    unsigned long long remainder = 0;
    for (auto byte = first; byte != bigEndian.end(); ++byte) {
      const unsigned long long value = remainder << 8 | *byte;
      *byte = static_cast<unsigned char>(value / kChunk);
      remainder = value % kChunk;
    }
    first = std::find_if(first, bigEndian.end(), [](unsigned char byte) { return byte != 0; });
    for (int i = 0; i < kChunkDigits && (remainder != 0 || first != bigEndian.end()); ++i, remainder /= 10) {
      digits += static_cast<char>('0' + remainder % 10);
    }
  }
  if (digits.empty()) return "0";
  std::reverse(digits.begin(), digits.end());
  return digits;
}
