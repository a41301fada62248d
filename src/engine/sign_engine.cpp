#include "engine/sign_engine.h"

#include "result_codes.h"

SignEngine::SignEngine() = default;

SignEngine::~SignEngine() = default;

int SignEngine::chooseCertificate(std::string&) { return kNoCertificateChosen; }

int SignEngine::completeSignature(const char* certificateText, const char* documentHex, Commitment,
                                  std::string&) {
  if (certificateText == nullptr || documentHex == nullptr) {
    return kMissingArgument;
  }
  return kTemplateRejected;
}
