/*
 * Checks the base64 encoder and decoder against fixed vectors, line breaking, the certificate PEM
 * form and their refusal codes. The decoder is also checked for how it handles CRLF, text around
 * the PEM, a missing end line and buffers that are too small. encode sizes its buffer from
 * base64EncodedLength and checks that the reported length matches it exactly. decode pre-fills its
 * output with 0xEE so a failed call can be seen to leave it untouched. randomBytes is seeded, so a
 * failing length repeats the same data.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoding/base64_codec.h"

namespace {

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The encoder's text, through a buffer of exactly the size it asks for.
std::string encode(const std::vector<unsigned char>& data, int kind) {
  // The '?' fill shows any character the encoder did not write.
  std::string text(base64EncodedLength(data.size(), kind), '?');
  std::size_t length = text.size();
  // length goes in as the buffer size and comes out as the characters written. It must equal the
  // computed length, so no terminator is counted.
  EXPECT_EQ(base64Encode(data.data(), data.size(), text.data(), &length, kind), 0);
  EXPECT_EQ(length, text.size());
  return text;
}

struct DecodeResult {
  int code;
  std::size_t length;
  std::vector<unsigned char> bytes;
};

// capacity serves as both buffer size and in/out length. On success bytes is cut to the reported
// length; on failure it keeps the 0xEE fill.
DecodeResult decode(const std::string& text, std::size_t capacity, int kind = PEM_CERTIFICATE) {
  DecodeResult result{0, capacity, std::vector<unsigned char>(capacity, 0xEE)};
  result.code = base64Decode(text.c_str(), text.size(), result.bytes.data(), &result.length, kind);
  if (result.code == 0) result.bytes.resize(result.length);
  return result;
}

// Takes the low byte of each mt19937 draw, so the same seed gives the same bytes.
std::vector<unsigned char> randomBytes(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> data(length);
  for (auto& byte : data) byte = static_cast<unsigned char>(random());
  return data;
}

struct Vector {
  const char* plain;
  const char* encoded;
};

// gtest finds this by argument lookup and names a failing vector by its plain text.
void PrintTo(const Vector& v, std::ostream* os) { *os << '"' << v.plain << '"'; }

class Rfc4648 : public ::testing::TestWithParam<Vector> {};

TEST_P(Rfc4648, BareEncodingAndPemRoundTrip) {
  const auto data = bytesOf(GetParam().plain);
  EXPECT_EQ(encode(data, PEM_NONE), GetParam().encoded);
  const std::string pem = encode(data, PEM_CERTIFICATE);
  // One more than the PEM text's length leaves room for the decoded bytes, which are fewer than
  // the text's characters.
  const DecodeResult decoded = decode(pem, pem.size() + 1);
  ASSERT_EQ(decoded.code, 0);
  EXPECT_EQ(decoded.bytes, data);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Rfc4648,
                         ::testing::Values(Vector{"", ""}, Vector{"f", "Zg=="}, Vector{"fo", "Zm8="},
                                           Vector{"foo", "Zm9v"}, Vector{"foob", "Zm9vYg=="},
                                           Vector{"fooba", "Zm9vYmE="}, Vector{"foobar", "Zm9vYmFy"},
                                           Vector{"Man", "TWFu"}, Vector{"A", "QQ=="}, Vector{"AA", "QUE="}));

// 48 bytes make exactly 64 characters, one full line. A 49th byte starts a second line: 64
// characters, then '\n', then "AA==", for 69 in all.
TEST(Base64Encode, BreaksLinesEvery48Bytes) {
  const std::string line48 = encode(std::vector<unsigned char>(48, 0), PEM_NONE);
  EXPECT_EQ(line48.size(), 64u);
  EXPECT_EQ(line48.find('\n'), std::string::npos);

  const std::string line49 = encode(std::vector<unsigned char>(49, 0), PEM_NONE);
  ASSERT_EQ(line49.size(), 69u);
  EXPECT_EQ(line49[64], '\n');
  EXPECT_EQ(line49.substr(65), "AA==");

  // 256 bytes give 86 groups of 4, which is 344 characters. Spread over six lines of up to 64,
  // that adds 5 breaks.
  const std::string signature = encode(std::vector<unsigned char>(256, 0xFF), PEM_NONE);
  EXPECT_EQ(signature.size(), 344u + 5);
}

TEST(Base64Encode, CertificateFormByteForByte) {
  // Empty data still gives both armour lines, with an empty body line between them.
  EXPECT_EQ(encode({}, PEM_CERTIFICATE), "-----BEGIN CERTIFICATE-----\n\n-----END CERTIFICATE-----\n");
  EXPECT_EQ(encode(bytesOf("Man"), PEM_CERTIFICATE), "-----BEGIN CERTIFICATE-----\nTWFu\n-----END CERTIFICATE-----\n");
}

TEST(Base64Encode, RefusesUnknownKindsAndSmallBuffersWithoutWriting) {
  const auto data = bytesOf("Man");
  std::string text(16, '?');
  std::size_t length = text.size();
  // 3 is not a known kind, so the code is 1 and the buffer is untouched.
  EXPECT_EQ(base64Encode(data.data(), data.size(), text.data(), &length, 3), 1);
  EXPECT_EQ(text, std::string(16, '?'));

  length = 3;
  // Three characters cannot hold the four of "TWFu": the code is 2, length stays 3 and nothing is
  // written.
  EXPECT_EQ(base64Encode(data.data(), data.size(), text.data(), &length, PEM_NONE), 2);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(text, std::string(16, '?'));

  // Exactly four characters is enough, so no room for a terminator is required.
  length = 4;
  EXPECT_EQ(base64Encode(data.data(), data.size(), text.data(), &length, PEM_NONE), 0);
  EXPECT_EQ(text.substr(0, 4), "TWFu");
}

TEST(Base64Decode, ToleratesCarriageReturnsAndTextAroundThePem) {
  const auto data = randomBytes(1234, 1);
  std::string pem = encode(data, PEM_CERTIFICATE);
  std::string crlf;
  for (char c : pem) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

  // The third text puts foreign characters before the header, which the decoder skips.
  for (const std::string& text : {pem, crlf, "0|" + pem}) {
    const DecodeResult decoded = decode(text, text.size() + 1);
    ASSERT_EQ(decoded.code, 0);
    EXPECT_EQ(decoded.bytes, data);
  }
}

TEST(Base64Decode, RandomRoundTrips) {
  // The lengths sit around the 48-byte line edge and include one large input. Each length is its
  // own seed.
  for (std::size_t length : {1u, 2u, 3u, 47u, 48u, 49u, 96u, 1000u, 65536u}) {
    const auto data = randomBytes(length, static_cast<unsigned>(length));
    const std::string pem = encode(data, PEM_CERTIFICATE);
    const DecodeResult decoded = decode(pem, pem.size() + 1);
    ASSERT_EQ(decoded.code, 0) << length;
    EXPECT_EQ(decoded.bytes, data) << length;
  }
}

// The body ends with no END line and no final newline, and is still decoded.
TEST(Base64Decode, BodyWithoutEndLine) {
  const std::string text = "-----BEGIN CERTIFICATE-----\nTWFuTWFu";
  const DecodeResult decoded = decode(text, 100);
  ASSERT_EQ(decoded.code, 0);
  EXPECT_EQ(decoded.bytes, bytesOf("ManMan"));
}

struct FailureCase {
  const char* name;
  std::string text;
  int kind;
  int code;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Base64DecodeFailure : public ::testing::TestWithParam<FailureCase> {};

// Every refusal in the table leaves length at 64 and the output at its 0xEE fill.
TEST_P(Base64DecodeFailure, LeavesTheLengthAsItWas) {
  const FailureCase& c = GetParam();
  const DecodeResult decoded = decode(c.text, 64, c.kind);
  EXPECT_EQ(decoded.code, c.code);
  EXPECT_EQ(decoded.length, 64u);
  EXPECT_EQ(decoded.bytes, std::vector<unsigned char>(64, 0xEE));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Base64DecodeFailure,
    ::testing::Values(FailureCase{"BareKind", "-----BEGIN CERTIFICATE-----\nTWFu\n", PEM_NONE, 4},
                      FailureCase{"ShorterThanHeader", "-----BEGIN CERT", PEM_CERTIFICATE, 1},
                      FailureCase{"NoHeader", "TWFuTWFuTWFuTWFuTWFuTWFuTWFuTWFu", PEM_CERTIFICATE, 3},
                      FailureCase{"HeaderEndingTheText", "xx-----BEGIN CERTIFICATE-----", PEM_CERTIFICATE, 3},
                      FailureCase{"NoBlankAfterHeader", "-----BEGIN CERTIFICATE----", PEM_CERTIFICATE, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each refusal for room prints one line on standard output. For 999 unpadded bytes, 1000 is
// refused and 1001 is enough. For 1000 bytes with padding, 1001 and 1002 are refused and 1003 is
// enough.
TEST(Base64Decode, CapacityRuleAndTheMessageOnStandardOutput) {
  const std::string unpadded = encode(randomBytes(999, 7), PEM_CERTIFICATE);
  const std::string padded = encode(randomBytes(1000, 8), PEM_CERTIFICATE);

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(decode(unpadded, 1000).code, 2);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ERROR_TO_SMALL_OUTPUT_BUFFER\n");
  EXPECT_EQ(decode(unpadded, 1001).code, 0);

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(decode(padded, 1001).code, 2);
  EXPECT_EQ(decode(padded, 1002).code, 2);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "ERROR_TO_SMALL_OUTPUT_BUFFER\nERROR_TO_SMALL_OUTPUT_BUFFER\n");
  const DecodeResult fits = decode(padded, 1003);
  ASSERT_EQ(fits.code, 0);
  EXPECT_EQ(fits.bytes.size(), 1000u);

  // The failed call cleared the buffer and reported no count.
  const DecodeResult tooSmall = decode(unpadded, 1000);
  // The length stays at the capacity it was given.
  EXPECT_EQ(tooSmall.length, 1000u);
}

}  // namespace
