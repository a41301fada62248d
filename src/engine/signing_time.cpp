#include "engine/signing_time.h"

#include <ctime>

std::string signingTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char text[32];
  if (now == static_cast<std::time_t>(-1) || gmtime_r(&now, &utc) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) {
    return {};
  }
  return text;
}
