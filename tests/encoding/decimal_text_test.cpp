#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoding/decimal_text.h"

namespace {

TEST(DecimalText, SmallAndEdgeNumbers) {
  const struct {
    std::vector<unsigned char> bytes;
    const char* text;
  } kCases[] = {
      {{}, "0"},
      {{0x00, 0x00}, "0"},
      {{0x07}, "7"},
      {{0x00, 0x0A}, "10"},
      {{0x3B, 0x9A, 0xCA, 0x00}, "1000000000"},
      {{0x3B, 0x9A, 0xC9, 0xFF}, "999999999"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "18446744073709551615"},
  };
  for (const auto& example : kCases) EXPECT_EQ(decimalText(example.bytes), example.text) << example.text;
}

// Numbers that fit 64 bits against the standard library's conversion, with leading zero bytes
// and longer serials padded with them.
TEST(DecimalText, AgreesWithTheStandardLibraryWhereItCanCount) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 5000; ++round) {
    const unsigned long long value = random() >> (random() % 64);
    std::vector<unsigned char> bytes(random() % 4);  // leading zero bytes
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
    ASSERT_EQ(decimalText(bytes), std::to_string(value)) << value;
  }
}

// Longer than the standard library counts: 2^64, 2^128 - 1, and the largest 20-byte serial.
TEST(DecimalText, NumbersLongerThanSixtyFourBits) {
  EXPECT_EQ(decimalText({1, 0, 0, 0, 0, 0, 0, 0, 0}), "18446744073709551616");
  EXPECT_EQ(decimalText(std::vector<unsigned char>(16, 0xFF)), "340282366920938463463374607431768211455");
  EXPECT_EQ(decimalText(std::vector<unsigned char>(20, 0xFF)), "1461501637330902918203684832716283019655932542975");
}

}  // namespace
