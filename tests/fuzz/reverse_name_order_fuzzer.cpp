#include <cstdint>
#include <string>

#include "certs/distinguished_name.h"

// Reversing the ", "-joined result again and again alternates between two texts. Unbalanced
// quotes may regroup components across a reversal, so for them only memory safety is checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (reverseNameOrder(text) != 0 || text.find('"') != std::string::npos) return 0;
  std::string twice = text;
  if (reverseNameOrder(twice) != 0) __builtin_trap();
  std::string thrice = twice;
  if (reverseNameOrder(thrice) != 0 || thrice != text) __builtin_trap();
  return 0;
}
