/*
 * Converts between bytes and hexadecimal text. hexDecode allocates its result with malloc and maps
 * any non-hex character to a zero nibble. hexDecodeStrict writes into the caller's buffer and
 * reports whether every pair was valid, using a table of 65536 entries indexed by two characters
 * at once. Encoding writes uppercase digits from a table holding both digits of each byte value.
 * hexEncode returns a zero-terminated malloc buffer that the caller then owns.
 */
#include "encoding/hex_codec.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <limits>
#include <vector>

#include "result_codes.h"

namespace {

// 0x10 lies above every nibble value, so OR-ing two looked-up nibbles exposes a non-digit by that
// bit alone.
constexpr unsigned char kNotADigit = 0x10;

constexpr std::array<unsigned char, 256> makeNibbleTable(unsigned char other) {
  std::array<unsigned char, 256> table{};
  for (unsigned char& entry : table) entry = other;
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<unsigned char>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<unsigned char>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<unsigned char>(c - 'a' + 10);
  return table;
}

// Every other character maps to 0 in the lenient table, to kNotADigit in the strict one.
constexpr std::array<unsigned char, 256> kNibbleOf = makeNibbleTable(0);
constexpr std::array<unsigned char, 256> kStrictNibbleOf = makeNibbleTable(kNotADigit);
constexpr char kDigits[] = "0123456789ABCDEF";

// Both digits of every byte value, so that encoding looks up once per byte.
constexpr std::array<std::array<char, 2>, 256> makeDigitPairs() {
  std::array<std::array<char, 2>, 256> pairs{};
  for (std::size_t byte = 0; byte < pairs.size(); ++byte) pairs[byte] = {kDigits[byte >> 4], kDigits[byte & 0x0F]};
  return pairs;
}

constexpr std::array<std::array<char, 2>, 256> kDigitPairs = makeDigitPairs();

// The byte two digits stand for, looked up by both characters at once as they lie in memory;
// kNotAPair when either is no digit.
constexpr uint16_t kNotAPair = 0x100;

std::vector<uint16_t> makeBytePairTable() {
  std::vector<uint16_t> table(1 << 16);
  for (std::size_t first = 0; first < 256; ++first) {
    for (std::size_t second = 0; second < 256; ++second) {
      const unsigned char pair[2] = {static_cast<unsigned char>(first), static_cast<unsigned char>(second)};
      uint16_t index;
      // The index is the two characters as they lie in memory, the same way hexDecodeStrict reads
      // them, so the table works under either byte order.
      std::memcpy(&index, pair, 2);
      const unsigned char high = kStrictNibbleOf[first];
      const unsigned char low = kStrictNibbleOf[second];
      // If either nibble carries the 0x10 bit, the pair is invalid. For example, '4','1' gives
      // 0x41, while '4','g' gives kNotAPair.
      table[index] = (high | low) & kNotADigit ? kNotAPair : static_cast<uint16_t>(high << 4 | low);
    }
  }
  return table;
}

}  // namespace

int hexDecode(const char* text, unsigned char** bytes, std::size_t* length, int terminate) {
  if (bytes == nullptr || length == nullptr) {
    return kMissingArgument;
  }
  if (text == nullptr) {
    *bytes = nullptr;
    *length = 0;
    return kMissingArgument;
  }
  const std::size_t digits = std::strlen(text);
  *length = digits;
  if (digits % 2 != 0) {
    return kMissingArgument;
  }
  const std::size_t count = digits / 2;
  *length = count;
  const std::size_t size = count + (terminate == 1 ? 1 : 0);
  // malloc is asked for at least one byte, so empty text without a terminator still gets a buffer
  // of its own.
  auto* decoded = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
  if (decoded == nullptr) {
    return kOutOfMemory;
  }
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < count; ++i) {
    decoded[i] = static_cast<unsigned char>(kNibbleOf[in[2 * i]] << 4 | kNibbleOf[in[2 * i + 1]]);
  }
  if (terminate == 1) {
    decoded[count] = 0;
  }
  *bytes = decoded;
  return kOk;
}

bool hexDecodeStrict(const char* text, std::size_t digits, unsigned char* bytes) {
  // Built once, on the first call; a function-local static is initialised only once, even across
  // threads.
  static const std::vector<uint16_t> byteOfPair = makeBytePairTable();
  uint16_t invalid = 0;
  // With an odd count, the final digit is ignored.
  for (std::size_t i = 0; i < digits / 2; ++i) {
    uint16_t pair;
    std::memcpy(&pair, text + 2 * i, 2);
    const uint16_t value = byteOfPair[pair];
    // Invalid pairs are gathered with OR instead of returning early, so all digits / 2 bytes are
    // written either way. The result only tells whether any pair was bad.
    invalid |= value;
    bytes[i] = static_cast<unsigned char>(value);
  }
  return (invalid & kNotAPair) == 0;
}

void hexEncodeInto(const unsigned char* bytes, std::size_t length, char* text) {
  for (std::size_t i = 0; i < length; ++i) std::memcpy(text + 2 * i, kDigitPairs[bytes[i]].data(), 2);
}

int hexEncode(const unsigned char* bytes, std::size_t length, char** text) {
  if (bytes == nullptr || text == nullptr) {
    return kMissingArgument;
  }
  // Refuses a length for which 2 * length + 1 would wrap around.
  if (length > (std::numeric_limits<std::size_t>::max() - 1) / 2) {
    *text = nullptr;
    return kOutOfMemory;
  }
  auto* encoded = static_cast<char*>(std::malloc(2 * length + 1));
  if (encoded == nullptr) {
    *text = nullptr;
    return kOutOfMemory;
  }
  hexEncodeInto(bytes, length, encoded);
  encoded[2 * length] = '\0';
  *text = encoded;
  return kOk;
}
