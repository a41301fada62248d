/*
 * Tests handOutAnswer and BrowserAnswer, which place the answer text in memory from
 * BrowserFuncs.memalloc. Each test installs a malloc-backed allocator and resets BrowserFuncs to
 * {} at the end, so no allocator leaks into the next test. A code of 0 gives "0|" followed by the
 * payload, and any other code gives the code alone. Texts too long for the browser's 32-bit
 * allocation size are refused as out of memory, and the out pointer is left as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/browser_funcs.h"
#include "scripting/answer.h"

namespace {

// Frees with std::free because the allocator installed just above is malloc.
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
  // With a nonzero code the payload is dropped: 8 and "ignored" give just "8".
  EXPECT_EQ(answerFor(8, "ignored"), "8");
  EXPECT_EQ(answerFor(90, ""), "90");
}

TEST(AnswerText, TooLongForTheBrowsersCountIsOutOfMemory) {
  BrowserFuncs.memalloc = [](uint32_t size) { return std::malloc(size); };
  char marker = 0;
  char* answer = &marker;
  // Only the length is looked at before the refusal.
  const std::string_view huge(&marker, std::size_t{1} << 32);
  // 2^32 bytes is one more than a uint32_t size can hold, so the refusal comes before any
  // allocation.
  EXPECT_EQ(handOutAnswer(huge, &answer), NS_ERROR_OUT_OF_MEMORY);
  // The "0|" prefix plus 2^32 − 2 payload bytes again makes a 2^32-byte text, so the prefix counts
  // toward the limit.
  EXPECT_EQ(handOutAnswer(0, huge.substr(0, huge.size() - 2), &answer), NS_ERROR_OUT_OF_MEMORY);
  // The refusals wrote nothing through the out pointer.
  EXPECT_EQ(answer, &marker);

  // The one-argument form hands out a finished text as it is.
  ASSERT_EQ(handOutAnswer("0|ok", &answer), NS_OK);
  EXPECT_STREQ(answer, "0|ok");
  std::free(answer);
  BrowserFuncs = {};
}

// The browser's allocator, counting what is still out.
struct CountingBrowser {
  // Incremented by each memalloc and decremented by each memfree; a test that frees with std::free
  // must lower it by hand.
  static inline int outstanding = 0;
  CountingBrowser() {
    BrowserFuncs.memalloc = [](uint32_t size) { return ++outstanding, std::malloc(size); };
    BrowserFuncs.memfree = [](void* memory) { --outstanding, std::free(memory); };
  }
  ~CountingBrowser() { BrowserFuncs = {}; }
};

// Each BrowserAnswer is destroyed at its closing brace. A count of zero at the end shows that the
// reserved room was released on both the success path and the failure path.
TEST(BrowserAnswer, TheReservedTextIsHandedOutOnSuccessAndFreedOtherwise) {
  const CountingBrowser browser;
  char* answer = nullptr;
  {
    BrowserAnswer built;
    char* room = built.reserve(4);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, "3C2F", 4);
    ASSERT_EQ(built.handOut(0, &answer), NS_OK);
  }
  EXPECT_STREQ(answer, "0|3C2F");
  std::free(answer);
  // The handed-out text was freed with std::free, bypassing memfree, so the count is lowered here.
  --CountingBrowser::outstanding;
  {
    BrowserAnswer built;
    ASSERT_NE(built.reserve(4), nullptr);
    // With code 33 the four reserved bytes are discarded, and the answer is "33" alone.
    ASSERT_EQ(built.handOut(33, &answer), NS_OK);
  }
  EXPECT_STREQ(answer, "33");
  std::free(answer);
  --CountingBrowser::outstanding;
  EXPECT_EQ(CountingBrowser::outstanding, 0);
}

TEST(BrowserAnswer, SuccessWithoutRoomForTheTextIsOutOfMemory) {
  const CountingBrowser browser;
  char* answer = nullptr;
  BrowserAnswer built;
  // A 2^32-byte reservation fails. handOut(0) then answers code 7 alone instead of a success
  // carrying text.
  EXPECT_EQ(built.reserve(std::size_t{1} << 32), nullptr);
  ASSERT_EQ(built.handOut(0, &answer), NS_OK);
  EXPECT_STREQ(answer, "7");
  std::free(answer);
}

}  // namespace
