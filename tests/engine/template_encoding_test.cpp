// Templates in the encodings Polish offices still send, turned into UTF-8 by the platform's
// own conversion (iconv on Linux, the code pages on Windows).
#include <gtest/gtest.h>

#include "engine/template_encoding.h"
#include "platform/text_conversion.h"

namespace {

// Each case pairs raw bytes in a named encoding with the UTF-8 they must become. The two Polish
// code pages give the same sentence, and the UTF-16 cases cover both byte orders and a leading
// byte-order mark that is absent from the result. An unknown encoding name must make the
// conversion return false.
TEST(TextConversion, PolishAndWesternCodePagesAndUtf16) {
  const struct {
    const char* encoding;
    std::string bytes;
    const char* utf8;
  } kCases[] = {
      {"windows-1250", "Za\xBF\xF3\xB3\xE6 g\xEA\x9C" "l\xB9 ja\x9F\xF1", "Zażółć gęślą jaźń"},
      {"ISO-8859-2", "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1", "Zażółć gęślą jaźń"},
      {"windows-1252", "caf\xE9 \x80", "café €"},
      {"UTF-16LE", std::string("Z\0\x7C\x01", 4), "Zż"},
      {"UTF-16BE", std::string("\0Z\x01\x7C", 4), "Zż"},
      {"UTF-16", std::string("\xFF\xFEZ\0", 4), "Z"},
  };
  for (const auto& example : kCases) {
    std::string converted;
    ASSERT_TRUE(convertToUtf8(example.bytes, example.encoding, converted)) << example.encoding;
    EXPECT_EQ(converted, example.utf8) << example.encoding;
  }
  std::string converted;
  EXPECT_FALSE(convertToUtf8("abc", "no-such-encoding", converted));
}

TEST(TemplateEncoding, DeclaredCodePagesAreConvertedAndUtf8IsReadAsItIs) {
  std::string storage;
  const std::string windows1250 = "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\xBF\xF3\xB3w</a>";
  const std::optional<std::string_view> converted = utf8TemplateText(windows1250, storage);
  ASSERT_TRUE(converted);
  EXPECT_NE(converted->find("<a>żółw</a>"), std::string_view::npos);

  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>żółw</a>";
  // A template already in UTF-8 comes back as a view of the caller's own bytes, not a copy in
  // storage; comparing the data() pointers proves it. The windows-1250 template comes back
  // converted.
  EXPECT_EQ(utf8TemplateText(utf8, storage)->data(), utf8.data());
  EXPECT_TRUE(readsAsUtf8(utf8));
  EXPECT_FALSE(readsAsUtf8(windows1250));
}

}  // namespace
