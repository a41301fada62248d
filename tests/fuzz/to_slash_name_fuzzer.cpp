/*
 * Any bytes go to toSlashName; a success (0) whose result is empty or lacks a leading '/' traps.
 */
#include <cstdint>
#include <string>

#include "certs/distinguished_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string slashName;
  if (toSlashName(text.c_str(), slashName) == 0 && (slashName.empty() || slashName[0] != '/')) __builtin_trap();
  return 0;
}
