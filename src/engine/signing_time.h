#pragma once

#include <string>

// The current time to the second in UTC, "2008-02-26T09:41:07Z".
std::string signingTimeNow();
