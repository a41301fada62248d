#pragma once

#include <chrono>
#include <string>

// The current time to the second in UTC, "2008-02-26T09:41:07Z".
std::string signingTimeNow();

// A moment to the second in UTC, in that form.
std::string signingTimeText(std::chrono::system_clock::time_point when);
