#pragma once

#include <chrono>
#include <string>

// A moment to the second in UTC, "2008-02-26T09:41:07Z".
std::string utcTimeText(std::chrono::system_clock::time_point when);
