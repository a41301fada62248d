// How a script method's outcome reaches the page: "0|" and the payload on success, the
// decimal code alone otherwise, in memory the browser owns.
#pragma once

#include <string>
#include <string_view>

#include "methods/page_methods.h"
#include "platform/xpcom.h"

// Hands the answer text for `code` to the browser, written once, straight into its memory:
// "0|" + payload for 0, the code alone otherwise.
nsresult handOutAnswer(int code, std::string_view payload, char** answer);

inline nsresult handOutAnswer(const MethodAnswer& methodAnswer, char** answer) {
  return handOutAnswer(methodAnswer.code, methodAnswer.payload, answer);
}

// Copies `text` and its terminating zero into NPN_MemAlloc memory and stores it in *answer.
// Writes nothing and reports NS_ERROR_OUT_OF_MEMORY when the browser cannot supply the memory.
nsresult handOutAnswer(std::string_view text, char** answer);
