/*
 * Checks the hex codec's three calls. hexDecode hands back a new buffer and its length, optionally
 * followed by a zero byte. hexEncode hands back a new upper-case text. hexDecodeStrict fills the
 * caller's buffer and returns false when any character is not a hex digit. Each block the codec
 * returns is held in a unique_ptr with Freer, so it is released with std::free. The failure tests
 * check which outputs each refusal resets and which it leaves as they were.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "encoding/hex_codec.h"

namespace {

struct Freer {
  void operator()(void* block) const { std::free(block); }
};
using Bytes = std::unique_ptr<unsigned char, Freer>;
using Text = std::unique_ptr<char, Freer>;

// One table row: the text given to hexDecode and the bytes it should yield.
struct DecodeCase {
  const char* text;
  std::vector<unsigned char> bytes;
};

// Names a row by its quoted text in gtest's output, rather than by a dump of its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class HexDecode : public ::testing::TestWithParam<DecodeCase> {};

// The last argument 1 asks for a terminating zero, so raw[length] must be 0 even though it lies
// past the counted bytes. length starts at 99, so a decoder that never sets it fails.
TEST_P(HexDecode, GivesTheBytesFollowedByAZero) {
  unsigned char* raw = nullptr;
  std::size_t length = 99;
  ASSERT_EQ(hexDecode(GetParam().text, &raw, &length, 1), 0);
  Bytes bytes(raw);
  ASSERT_EQ(length, GetParam().bytes.size());
  EXPECT_EQ(std::vector<unsigned char>(raw, raw + length), GetParam().bytes);
  EXPECT_EQ(raw[length], 0);
}

// Mixed case decodes alike. The G1, 1G and "  zz" rows show that this decoder reads any character
// that is not a hex digit as the digit 0, so "G1" gives 0x01 and "1G" gives 0x10.
INSTANTIATE_TEST_SUITE_P(Table, HexDecode,
                         ::testing::Values(DecodeCase{"", {}}, DecodeCase{"0aFf", {0x0A, 0xFF}},
                                           DecodeCase{"0AfF", {0x0A, 0xFF}}, DecodeCase{"G1", {0x01}},
                                           DecodeCase{"1G", {0x10}}, DecodeCase{"  zz", {0x00, 0x00}},
                                           DecodeCase{"007FA5FF", {0x00, 0x7F, 0xA5, 0xFF}}));

// An odd digit count answers 6. It leaves the length at the text's own length (3 for "ABC") and
// the byte pointer where it was.
TEST(HexDecodeFailure, OddLengthKeepsTheCountAndTouchesNoBuffer) {
  unsigned char marker = 0;
  unsigned char* bytes = &marker;
  std::size_t length = 0;
  EXPECT_EQ(hexDecode("ABC", &bytes, &length, 1), 6);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(bytes, &marker);
}

// Null text also answers 6, but unlike the odd-length case it resets both outputs: the pointer to
// null and the length to 0.
TEST(HexDecodeFailure, AbsentTextGivesNoBufferAndLengthZero) {
  unsigned char marker = 0;
  unsigned char* bytes = &marker;
  std::size_t length = 5;
  EXPECT_EQ(hexDecode(nullptr, &bytes, &length, 0), 6);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(length, 0u);
}

// With no terminator asked for, an empty text still yields a non-null buffer, which must be freed
// like any other.
TEST(HexDecode, WithoutTerminationAnEmptyTextIsStillABuffer) {
  unsigned char* raw = nullptr;
  std::size_t length = 1;
  ASSERT_EQ(hexDecode("", &raw, &length, 0), 0);
  Bytes bytes(raw);
  EXPECT_NE(raw, nullptr);
  EXPECT_EQ(length, 0u);
}

TEST(HexEncode, WritesUpperCaseDigitPairs) {
  const unsigned char data[] = {0x00, 0x7F, 0xA5, 0xFF};
  char* raw = nullptr;
  ASSERT_EQ(hexEncode(data, sizeof data, &raw), 0);
  Text text(raw);
  EXPECT_STREQ(raw, "007FA5FF");

  ASSERT_EQ(hexEncode(data, 0, &raw), 0);
  Text empty(raw);
  EXPECT_STREQ(raw, "");
}

TEST(HexEncode, AbsentBytesAndUnrepresentableLengths) {
  char marker = 0;
  char* text = &marker;
  EXPECT_EQ(hexEncode(nullptr, 4, &text), 6);
  EXPECT_EQ(text, &marker);

  // 2 * length + 1 does not fit a size: refused before anything is read or allocated.
  const unsigned char data[1] = {};
  // Doubling max/2 + 1 wraps past the largest size, so the call answers 7. Here the output is set
  // to null, while the absent-bytes call above left it untouched.
  EXPECT_EQ(hexEncode(data, std::numeric_limits<std::size_t>::max() / 2 + 1, &text), 7);
  EXPECT_EQ(text, nullptr);
}

// Encodes random buffers of several lengths and lower-cases a copy of each result. Both the
// upper-case and lower-case texts must decode back to the original bytes, followed by a zero.
TEST(HexRoundTrip, RandomBytesInEitherCase) {
  std::mt19937 random(20261212);
  for (std::size_t length : {1u, 2u, 3u, 17u, 255u, 4096u, 65537u}) {
    std::vector<unsigned char> data(length);
    for (auto& byte : data) byte = static_cast<unsigned char>(random());
    char* raw = nullptr;
    ASSERT_EQ(hexEncode(data.data(), data.size(), &raw), 0);
    Text text(raw);
    std::string lower(raw);
    ASSERT_EQ(lower.size(), 2 * length);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    for (const char* input : {static_cast<const char*>(raw), lower.c_str()}) {
      unsigned char* decodedRaw = nullptr;
      std::size_t decodedLength = 0;
      ASSERT_EQ(hexDecode(input, &decodedRaw, &decodedLength, 1), 0);
      Bytes decoded(decodedRaw);
      ASSERT_EQ(decodedLength, length);
      EXPECT_EQ(std::vector<unsigned char>(decodedRaw, decodedRaw + length), data);
      EXPECT_EQ(decodedRaw[length], 0);
    }
  }
}

}  // namespace

namespace {

// Places every byte value that isxdigit rejects at the first, second and last of eight digits, so
// both places in a digit pair are tried.
TEST(HexDecodeStrict, ReadsBothCasesAndRefusesEveryOtherCharacter) {
  unsigned char bytes[4] = {};
  ASSERT_TRUE(hexDecodeStrict("0aFf7E19", 8, bytes));
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4), (std::vector<unsigned char>{0x0A, 0xFF, 0x7E, 0x19}));
  for (int c = 0; c < 256; ++c) {
    if (std::isxdigit(c)) continue;
    for (const int position : {0, 1, 7}) {
      char text[] = "00000000";
      text[position] = static_cast<char>(c);
      EXPECT_FALSE(hexDecodeStrict(text, 8, bytes)) << c << " at " << position;
    }
  }
}

}  // namespace
