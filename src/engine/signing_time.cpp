/*
 * Stamps the signing time from the system clock as UTC text.
 */
#include "engine/signing_time.h"

#include <chrono>

#include "encoding/utc_time_text.h"

std::string signingTimeNow() { return utcTimeText(std::chrono::system_clock::now()); }
