// How a script method's outcome reaches the page: "0|" and the payload on success, the
// decimal code alone otherwise, in memory the browser owns.
#pragma once

#include <string>
#include <string_view>

#include "platform/xpcom.h"

std::string formatAnswer(int code, std::string_view payload);

// Copies `text` and its terminating zero into NPN_MemAlloc memory and stores it in *answer.
// Writes nothing and reports NS_ERROR_OUT_OF_MEMORY when the browser cannot supply the memory.
nsresult handOutAnswer(std::string_view text, char** answer);
