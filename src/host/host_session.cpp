#include "host/host_session.h"

#include "certs/crypto_context.h"
#include "result_codes.h"

namespace {

const std::optional<std::string>& argument(const HostRequest& request, std::size_t index) {
  static const std::optional<std::string> absent;
  return index < request.args.size() ? request.args[index] : absent;
}

}  // namespace

HostSession::HostSession() {
  CryptoContext::process().chooser = &chooser;
  CryptoContext::process().keyPrompt = &keyPrompt;
}

void HostSession::showOrigin(const std::string& origin) {
  chooser.requestingOrigin = origin;
  keyPrompt.requestingOrigin = origin;
}

bool HostSession::serve(HostRequest& request, std::string& answerText, MessageError& error) {
  if (!isServedOrigin(request.origin)) {
    error = {request.id, "the page's origin is not served: " + request.origin};
    return false;
  }
  showOrigin(request.origin);
  if (request.method == "getVersion") {
    answerText = PageMethods::version();
  } else if (request.method == "getCertificate") {
    const MethodAnswer answer = methods.getCertificate();
    if (answer.code == kOk) consent.remember(request.origin, answer.payload);
    answerText = ::answerText(answer);
  } else {
    answerText = sign(request);
  }
  return true;
}

// A certificate the user did not choose for this origin answers 8 before anything is decoded.
std::string HostSession::sign(HostRequest& request) {
  const std::optional<std::string>& certificateText = argument(request, 0);
  const std::optional<std::string>& documentHex = argument(request, 1);
  if (!certificateText || !documentHex) return answerPrefix(kMissingArgument);
  if (!consent.allows(request.origin, *certificateText)) return answerPrefix(kNoCertificateChosen);
  std::string answer = answerPrefix(kOk);
  StringHexOutput payload(answer);
  const int code = request.method == "signApproval" ? methods.signApproval(*certificateText, *documentHex, payload)
                                                    : methods.signReceipt(*certificateText, *documentHex, payload);
  if (code != kOk) return answerPrefix(code);
  return answer;  // moved out: it holds the whole signed document
}
