#include "scripting/answer.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/browser_funcs.h"

namespace {

// Writes the pieces one after the other, with a terminating zero, straight into browser memory.
nsresult handOutPieces(std::string_view first, std::string_view second, char** answer) {
  if (answer == nullptr) {
    return NS_ERROR_NULL_POINTER;
  }
  // The browser's allocator takes a 32-bit count.
  constexpr std::size_t kLimit = std::numeric_limits<uint32_t>::max();
  if (first.size() >= kLimit || second.size() >= kLimit - first.size()) {
    return NS_ERROR_OUT_OF_MEMORY;
  }
  auto* buffer = static_cast<char*>(NPN_MemAlloc(static_cast<uint32_t>(first.size() + second.size() + 1)));
  if (buffer == nullptr) {
    return NS_ERROR_OUT_OF_MEMORY;
  }
  if (!first.empty()) std::memcpy(buffer, first.data(), first.size());
  if (!second.empty()) std::memcpy(buffer + first.size(), second.data(), second.size());
  buffer[first.size() + second.size()] = '\0';
  *answer = buffer;
  return NS_OK;
}

}  // namespace

nsresult handOutAnswer(int code, std::string_view payload, char** answer) {
  return handOutPieces(answerPrefix(code), code == 0 ? payload : std::string_view(), answer);
}

nsresult handOutAnswer(std::string_view text, char** answer) { return handOutPieces(text, {}, answer); }
