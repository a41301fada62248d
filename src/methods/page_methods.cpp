#include "methods/page_methods.h"

#include "result_codes.h"
#include "version.h"

std::string answerPrefix(int code) { return code == kOk ? "0|" : std::to_string(code); }

std::string answerText(const MethodAnswer& answer) {
  return answer.code == kOk ? answerPrefix(answer.code) + answer.payload : answerPrefix(answer.code);
}

std::string_view PageMethods::version() { return versionText; }

MethodAnswer PageMethods::getCertificate() {
  MethodAnswer answer;
  answer.code = engine.chooseCertificate(answer.payload);
  return answer;
}

MethodAnswer PageMethods::signApproval(const char* certificateText, const char* documentHex) {
  return sign(certificateText, documentHex, Commitment::ProofOfApproval);
}

MethodAnswer PageMethods::signReceipt(const char* certificateText, const char* documentHex) {
  return sign(certificateText, documentHex, Commitment::ProofOfReceipt);
}

MethodAnswer PageMethods::sign(const char* certificateText, const char* documentHex, Commitment commitment) {
  MethodAnswer answer;
  answer.code = engine.completeSignature(certificateText, documentHex, commitment, answer.payload);
  return answer;
}
