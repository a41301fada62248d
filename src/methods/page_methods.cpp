/*
 * Turns engine results into the text a page receives, and forwards the page's calls to the
 * SignEngine; the two signing calls differ only in the commitment they pass.
 */
#include "methods/page_methods.h"

#include "result_codes.h"
#include "version.h"

// Only success carries the bar: code 0 gives "0|", while code 6 gives just "6".
std::string answerPrefix(int code) { return code == kOk ? "0|" : std::to_string(code); }

std::string answerText(const MethodAnswer& answer) {
  return answer.code == kOk ? answerPrefix(answer.code) + answer.payload : answerPrefix(answer.code);
}

// With no '|', find yields npos and substr keeps the whole text, so "6" answers "6" and "0|ab"
// answers "0".
std::string_view answerCode(std::string_view answerText) { return answerText.substr(0, answerText.find('|')); }

std::string_view PageMethods::version() { return versionText; }

MethodAnswer PageMethods::getCertificate() {
  MethodAnswer answer;
  answer.code = engine.chooseCertificate(answer.payload);
  return answer;
}

int PageMethods::signApproval(TextArgument certificateText, TextArgument documentHex, SignedDocumentOutput& payload) {
  return engine.completeSignature(certificateText, documentHex, Commitment::ProofOfApproval, payload);
}

int PageMethods::signReceipt(TextArgument certificateText, TextArgument documentHex, SignedDocumentOutput& payload) {
  return engine.completeSignature(certificateText, documentHex, Commitment::ProofOfReceipt, payload);
}
