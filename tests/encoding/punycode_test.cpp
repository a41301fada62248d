/*
 * Checks that asciiLabel turns a UTF-8 label into its ASCII form. Pure ASCII passes through
 * unchanged, and other labels gain the xn-- prefix followed by their encoded digits. Bytes that
 * are not UTF-8 give an empty optional.
 */
#include <gtest/gtest.h>

#include "encoding/punycode.h"

namespace {

struct Label {
  const char* utf8;
  const char* ascii;
};

// RFC 3492's own examples, and labels as they stand in domain names.
TEST(Punycode, EncodesLabelsAsDomainNamesCarryThem) {
  const Label cases[] = {
      {"example", "example"},
      {"bücher", "xn--bcher-kva"},
      {"münchen", "xn--mnchen-3ya"},
      {"公司", "xn--55qx5d"},
      {"рф", "xn--p1ai"},
      {"ελ", "xn--qxam"},
      {"żółć", "xn--kda4b0koi"},
      {"ليهمابتكلموشعربي؟", "xn--egbpdaj6bu4bxfgehfvwxn"},
      {"他们为什么不说中文", "xn--ihqwcrb4cv8a8dqg056pqjye"},
  };
  for (const Label& c : cases) {
    const std::optional<std::string> ascii = asciiLabel(c.utf8);
    ASSERT_TRUE(ascii.has_value()) << c.utf8;
    EXPECT_EQ(*ascii, c.ascii) << c.utf8;
  }
}

TEST(Punycode, RefusesTextThatIsNotUtf8) { EXPECT_FALSE(asciiLabel("b\xFC" "cher").has_value()); }

}  // namespace
