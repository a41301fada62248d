/*
 * Checks decodeUtf8, which returns the byte length of the first character and stores its code
 * point. It is tried on one- to four-byte characters and returns 0 for every input in the
 * malformed list, including empty text. A character followed by more text counts only its own
 * bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "encoding/utf8.h"

namespace {

TEST(DecodeUtf8, WellFormedCharactersAndEveryKindOfMalformedOne) {
  struct Case {
    std::string text;
    std::size_t length;
    char32_t code;
  };
  for (const Case& c : {Case{"a", 1, U'a'}, Case{"\xC5\x82x", 2, U'ł'}, Case{"\xE2\x80\xAE", 3, 0x202E},
                        Case{"\xF0\x9F\x98\x80", 4, 0x1F600}, Case{"\xEF\xBF\xBE", 3, 0xFFFE}}) {
    char32_t code = 0;
    EXPECT_EQ(decodeUtf8(c.text, code), c.length) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }
  for (const std::string& malformed : {std::string(), std::string("\x80"), std::string("\xC0\xAF"),
                                       std::string("\xE0\x80\xAF"), std::string("\xED\xA0\x80"),
                                       std::string("\xF4\x90\x80\x80"), std::string("\xC5"), std::string("\xC5x"),
                                       std::string("\xFF")}) {
    char32_t code = 0;
    EXPECT_EQ(decodeUtf8(malformed, code), 0u) << malformed.size();
  }
}

}  // namespace
