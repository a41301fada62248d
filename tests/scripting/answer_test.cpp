#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/browser_funcs.h"
#include "scripting/answer.h"

namespace {

std::string answerFor(int code, const std::string& payload) {
  BrowserFuncs.memalloc = [](uint32_t size) { return std::malloc(size); };
  char* answer = nullptr;
  EXPECT_EQ(handOutAnswer(code, payload, &answer), NS_OK);
  std::string text = answer;
  std::free(answer);
  BrowserFuncs = {};
  return text;
}

TEST(AnswerText, SuccessCarriesThePayloadFailureOnlyTheCode) {
  EXPECT_EQ(answerFor(0, "abc"), "0|abc");
  EXPECT_EQ(answerFor(0, ""), "0|");
  EXPECT_EQ(answerFor(8, "ignored"), "8");
  EXPECT_EQ(answerFor(90, ""), "90");
}

TEST(AnswerText, TooLongForTheBrowsersCountIsOutOfMemory) {
  BrowserFuncs.memalloc = [](uint32_t size) { return std::malloc(size); };
  char marker = 0;
  char* answer = &marker;
  // Only the length is looked at before the refusal.
  const std::string_view huge(&marker, std::size_t{1} << 32);
  EXPECT_EQ(handOutAnswer(huge, &answer), NS_ERROR_OUT_OF_MEMORY);
  EXPECT_EQ(handOutAnswer(0, huge.substr(0, huge.size() - 2), &answer), NS_ERROR_OUT_OF_MEMORY);
  EXPECT_EQ(answer, &marker);

  ASSERT_EQ(handOutAnswer("0|ok", &answer), NS_OK);
  EXPECT_STREQ(answer, "0|ok");
  std::free(answer);
  BrowserFuncs = {};
}

}  // namespace
