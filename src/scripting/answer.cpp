#include "scripting/answer.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/browser_funcs.h"

std::string formatAnswer(int code, std::string_view payload) {
  std::string answer = std::to_string(code);
  if (code == 0) {
    answer += '|';
    answer += payload;
  }
  return answer;
}

nsresult handOutAnswer(std::string_view text, char** answer) {
  if (answer == nullptr) {
    return NS_ERROR_NULL_POINTER;
  }
  // The browser's allocator takes a 32-bit count.
  if (text.size() >= std::numeric_limits<uint32_t>::max()) {
    return NS_ERROR_OUT_OF_MEMORY;
  }
  const auto size = static_cast<uint32_t>(text.size() + 1);
  auto* buffer = static_cast<char*>(NPN_MemAlloc(size));
  if (buffer == nullptr) {
    return NS_ERROR_OUT_OF_MEMORY;
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  *answer = buffer;
  return NS_OK;
}
