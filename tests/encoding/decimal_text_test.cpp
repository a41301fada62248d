#include <gtest/gtest.h>

#include <openssl/bn.h>

#include <random>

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

// Serial numbers up to 20 bytes (and longer), against OpenSSL's conversion.
TEST(DecimalText, AgreesWithABignumLibrary) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::vector<unsigned char> bytes(random() % 40);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    BIGNUM* number = BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr);
    char* expected = BN_bn2dec(number);
    EXPECT_EQ(decimalText(bytes), expected);
    OPENSSL_free(expected);
    BN_free(number);
  }
}

}  // namespace
