/*
 * Table tests for the two name-text conversions, reverseNameOrder and toSlashName. Each NameCase
 * gives an input, the expected result code and the expected output text.
 */
#include <gtest/gtest.h>

#include <string>

#include "certs/distinguished_name.h"

namespace {

struct NameCase {
  std::string input;
  int code;
  std::string output;
};

// The input is cut to 60 characters so the 5000-character cases do not flood gtest's messages.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.input.substr(0, 60) << '"'; }

class ReverseNameOrder : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReverseNameOrder, Table) {
  std::string text = GetParam().input;
  // reverseNameOrder rewrites the text in place and returns a code. The table shows code 6 for an
  // empty name or one made only of empty components, with the text left as it was. Empty
  // components and a trailing ", " are dropped, a newline also separates components, and quoted
  // commas and "+" stay inside one component.
  EXPECT_EQ(reverseNameOrder(text), GetParam().code);
  EXPECT_EQ(text, GetParam().output);
}

const std::string kLongValue(5000, 'x');
// The component is "CN=" followed by 996 characters, 999 in all. It and the 5000-character value
// check that long components come through whole.
const std::string k999Component = "CN=" + std::string(996, 'y');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReverseNameOrder,
    ::testing::Values(
        NameCase{"C=PL, S=Region, O=Test Org, CN=Test Signer", 0, "CN=Test Signer, O=Test Org, S=Region, C=PL"},
        NameCase{"CN=Only", 0, "CN=Only"},
        NameCase{"C=PL, CN=A + SN=B", 0, "CN=A + SN=B, C=PL"},
        NameCase{"A=1,B=2", 0, "B=2, A=1"},
        NameCase{"C=PL, ", 0, "C=PL"},
        NameCase{"", 6, ""},
        NameCase{", , ", 6, ", , "},
        NameCase{",CN=A,, O=B", 0, "O=B, CN=A"},
        NameCase{"C=PL\nO=Org", 0, "O=Org, C=PL"},
        NameCase{"C=PL, O=\"Firma, Sp. z o.o.\", CN=Jan", 0, "CN=Jan, O=\"Firma, Sp. z o.o.\", C=PL"},
        NameCase{"C=PL, O=\"Say \"\"hi, there\"\"\", CN=Jan", 0, "CN=Jan, O=\"Say \"\"hi, there\"\"\", C=PL"},
        NameCase{"C=PL, " + k999Component, 0, k999Component + ", C=PL"},
        NameCase{"C=PL, CN=" + kLongValue + ", O=X", 0, "O=X, CN=" + kLongValue + ", C=PL"}));

class ToSlashName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ToSlashName, Table) {
  // The result is preset so that failing cases prove the output string is left unwritten.
  std::string result = "untouched";
  EXPECT_EQ(toSlashName(GetParam().input.c_str(), result), GetParam().code);
  EXPECT_EQ(result, GetParam().code == 0 ? GetParam().output : "untouched");
}

// The table shows the key mapping (S to ST, SN to S, OID.2.5.4.5 to SN, E to Email). Lowercase "e"
// and SERIALNUMBER pass through unchanged, and an empty value, an empty key or a missing '=' gives
// 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToSlashName,
    ::testing::Values(
        NameCase{"C=PL, S=Region, O=Test Org, CN=Test Signer, SN=Signer, OID.2.5.4.5=12345, E=kontakt", 0,
                 "/C=PL/ST=Region/O=Test Org/CN=Test Signer/S=Signer/SN=12345/Email=kontakt"},
        NameCase{"e=x", 0, "/e=x"},
        NameCase{"SERIALNUMBER=123", 0, "/SERIALNUMBER=123"},
        NameCase{"CN=a=b", 0, "/CN=a=b"},
        NameCase{"CN=, O=X", 6, ""},
        NameCase{"=x", 6, ""},
        NameCase{"CN", 6, ""},
        NameCase{"C=PL, ", 0, "/C=PL"},
        NameCase{"", 6, ""},
        NameCase{"C=PL, CN=A + SN=B", 0, "/C=PL/CN=A + SN=B"},
        NameCase{"C=PL, O=\"Firma, Sp. z o.o.\"", 0, "/C=PL/O=\"Firma, Sp. z o.o.\""},
        NameCase{"O=\"a \"\"b, c\"\" d\", CN=X", 0, "/O=\"a \"\"b, c\"\" d\"/CN=X"},
        NameCase{"CN=" + kLongValue, 0, "/CN=" + kLongValue}));

TEST(ToSlashName, AbsentText) {
  std::string result = "untouched";
  // A null text is refused with 6, like an empty one.
  EXPECT_EQ(toSlashName(nullptr, result), 6);
  EXPECT_EQ(result, "untouched");
}

}  // namespace
