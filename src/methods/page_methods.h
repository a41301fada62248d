// The four methods a page calls, whichever front end carries the call (the NPAPI plugin's
// script object, the native messaging host): each runs the engine and gives what the page
// gets back.
#pragma once

#include <string>
#include <string_view>

#include "engine/sign_engine.h"

struct MethodAnswer {
  int code = 0;
  std::string payload;  // with code 0: the certificate text or the signed document as hex text
};

// The answer text a page gets: "0|" and the payload on success, the decimal code alone
// otherwise. The prefix is what precedes the payload (which follows only for code 0).
std::string answerPrefix(int code);
std::string answerText(const MethodAnswer& answer);

class PageMethods {
 public:
  static std::string_view version();

  MethodAnswer getCertificate();
  // Absent texts (null) answer 6.
  MethodAnswer signApproval(const char* certificateText, const char* documentHex);
  MethodAnswer signReceipt(const char* certificateText, const char* documentHex);

 private:
  MethodAnswer sign(const char* certificateText, const char* documentHex, Commitment commitment);

  SignEngine engine;
};
