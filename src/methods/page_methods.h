// The four methods a page calls, whichever front end carries the call (the NPAPI plugin's
// script object, the native messaging host): each runs the engine and gives what the page
// gets back.
#pragma once

#include <string>
#include <string_view>

#include "engine/signed_document_output.h"
#include "engine/sign_engine.h"

struct MethodAnswer {
  int code = 0;
  std::string payload;  // with code 0: the certificate text or the signed document as hex text
};

// The answer text a page gets: "0|" and the payload on success, the decimal code alone
// otherwise. The prefix is what precedes the payload (which follows only for code 0).
std::string answerPrefix(int code);
std::string answerText(const MethodAnswer& answer);
// The code an answer text begins with ("0" of "0|…").
std::string_view answerCode(std::string_view answerText);

class PageMethods {
 public:
  static std::string_view version();

  MethodAnswer getCertificate();
  // The code; on 0 the signed document's hex text, the payload, is in `payload` (which the
  // front end's answer text carries after answerPrefix(0)). Absent texts answer 6.
  int signApproval(TextArgument certificateText, TextArgument documentHex, SignedDocumentOutput& payload);
  int signReceipt(TextArgument certificateText, TextArgument documentHex, SignedDocumentOutput& payload);

  SignEngine engine;
};
