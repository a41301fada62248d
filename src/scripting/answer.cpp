/*
 * Builds answer strings in NPN_MemAlloc memory so they can be handed to the browser. The text is
 * either copied in whole from a prefix and a payload, or, through BrowserAnswer, reserved first
 * and then filled in place by the engine.
 */
#include "scripting/answer.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/browser_funcs.h"
#include "result_codes.h"

namespace {

// Browser memory for `length` characters and a terminating zero (written); null when there is none.
char* browserText(std::size_t length) {
  // The browser's allocator takes a 32-bit count.
  if (length >= std::numeric_limits<uint32_t>::max()) return nullptr;
  // Refusing lengths of UINT32_MAX and up keeps length + 1 inside 32 bits: a length of 4294967295
  // would otherwise wrap to an allocation of 0 bytes.
  auto* text = static_cast<char*>(NPN_MemAlloc(static_cast<uint32_t>(length + 1)));
  if (text != nullptr) text[length] = '\0';
  return text;
}

// Writes the pieces one after the other, with a terminating zero, straight into browser memory.
nsresult handOutPieces(std::string_view first, std::string_view second, char** answer) {
  if (answer == nullptr) {
    return NS_ERROR_NULL_POINTER;
  }
  // Rejects a combined length that would overflow size_t before it reaches the allocation.
  if (second.size() >= std::numeric_limits<std::size_t>::max() - first.size()) return NS_ERROR_OUT_OF_MEMORY;
  char* buffer = browserText(first.size() + second.size());
  if (buffer == nullptr) {
    return NS_ERROR_OUT_OF_MEMORY;
  }
  // Skipped for empty views, whose data may be null, which memcpy does not accept even for zero
  // bytes.
  if (!first.empty()) std::memcpy(buffer, first.data(), first.size());
  if (!second.empty()) std::memcpy(buffer + first.size(), second.data(), second.size());
  *answer = buffer;
  return NS_OK;
}

}  // namespace

nsresult handOutAnswer(int code, std::string_view payload, char** answer) {
  // A nonzero code drops the payload: for a code of 34, the page gets answerPrefix(34) alone.
  return handOutPieces(answerPrefix(code), code == 0 ? payload : std::string_view(), answer);
}

nsresult handOutAnswer(std::string_view text, char** answer) { return handOutPieces(text, {}, answer); }

BrowserAnswer::~BrowserAnswer() {
  if (text != nullptr) NPN_MemFree(text);
}

char* BrowserAnswer::reserve(std::size_t digits) {
  const std::string prefix = answerPrefix(0);
  // Only one reservation is allowed per object: a second call gets null.
  if (text != nullptr || digits >= std::numeric_limits<std::size_t>::max() - prefix.size()) return nullptr;
  text = browserText(prefix.size() + digits);
  if (text == nullptr) return nullptr;
  std::memcpy(text, prefix.data(), prefix.size());
  // Example: with a 2-character prefix and 40 digits, browserText allocates 43 bytes with the zero
  // already at the end, and the engine writes from offset 2.
  return text + prefix.size();
}

nsresult BrowserAnswer::handOut(int code, char** answer) {
  // A success with nothing reserved becomes kOutOfMemory; on any failure path, text stays owned
  // here for the destructor to free.
  if (code != 0 || text == nullptr) return handOutAnswer(code == 0 ? kOutOfMemory : code, {}, answer);
  if (answer == nullptr) return NS_ERROR_NULL_POINTER;
  *answer = text;
  // Ownership passes to the browser, so the destructor must not free the text.
  text = nullptr;
  return NS_OK;
}
