// How a script method's outcome reaches the page: "0|" and the payload on success, the
// decimal code alone otherwise, in memory the browser owns.
#pragma once

#include <string>
#include <string_view>

#include "engine/signed_document_output.h"
#include "methods/page_methods.h"
#include "platform/xpcom.h"

// Hands the answer text for `code` to the browser, written once, straight into its memory:
// "0|" + payload for 0, the code alone otherwise.
nsresult handOutAnswer(int code, std::string_view payload, char** answer);

inline nsresult handOutAnswer(const MethodAnswer& methodAnswer, char** answer) {
  return handOutAnswer(methodAnswer.code, methodAnswer.payload, answer);
}

// The answer of a signing, built in browser memory: answerPrefix(0), then the hex text the
// engine writes into the room it reserves. Memory not handed out is freed.
class BrowserAnswer : public ReservedHexOutput {
 public:
  BrowserAnswer() = default;
  BrowserAnswer(const BrowserAnswer&) = delete;
  BrowserAnswer& operator=(const BrowserAnswer&) = delete;
  ~BrowserAnswer() override;

  char* reserve(std::size_t digits) override;

  // Hands the answer for `code` to the browser: the text built here for 0, the code alone otherwise.
  nsresult handOut(int code, char** answer);

 private:
  char* text = nullptr;
};

// Copies `text` and its terminating zero into NPN_MemAlloc memory and stores it in *answer.
// Writes nothing and reports NS_ERROR_OUT_OF_MEMORY when the browser cannot supply the memory.
nsresult handOutAnswer(std::string_view text, char** answer);
