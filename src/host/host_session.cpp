#include "host/host_session.h"

#include "host/served_origin.h"
#include "platform/page_memory.h"
#include "result_codes.h"

namespace {

const std::optional<std::string>& argument(const HostRequest& request, std::size_t index) {
  static const std::optional<std::string> absent;
  return index < request.args.size() ? request.args[index] : absent;
}

// The signed document kept as canonical text until its frames are made. The request's
// document hex goes as the engine reads it (its pages behind the reader, a step at a time)
// and whole once read, so that it is never held beside the parsed document or the signed one.
class SignedDocumentKept : public SignedDocumentOutput {
 public:
  explicit SignedDocumentKept(std::string& documentHex) : documentHex(documentHex) {}
  bool take(ChunkedText& canonical) override {
    document = std::move(canonical);
    return true;
  }
  void templateReadUpTo(std::size_t characters) override {
    if (characters < released + kReleaseStep) return;
    releaseWholePages(documentHex.data() + released, characters - released);
    released = characters;
  }
  void templateRead() override { std::string().swap(documentHex); }

  ChunkedText document;

 private:
  static constexpr std::size_t kReleaseStep = 1u << 20;
  std::string& documentHex;
  std::size_t released = 0;
};

bool isSigning(const HostRequest& request) { return request.method == "signApproval" || request.method == "signReceipt"; }

}  // namespace

HostSession::Step HostSession::answerAtOnce(const HostRequest& request, std::string& answerText, MessageError& error) {
  error.id = request.id;
  if (!isServedOrigin(request.origin)) {
    error.message = "the page's origin is not served";
    return Step::Refused;
  }
  if (request.method == "getVersion") {
    answerText = PageMethods::version();
    return Step::Answered;
  }
  if (!request.page.tagged()) {
    error.message = "the request names no tab and document";
    return Step::Refused;
  }
  if (isSigning(request)) {
    // A certificate the user did not choose in this page answers 8 before anything is decoded.
    const std::optional<std::string>& certificateText = argument(request, 0);
    if (!certificateText || !argument(request, 1)) {
      answerText = answerPrefix(kMissingArgument);
      return Step::Answered;
    }
    if (!consent.allows(request, *certificateText)) {
      answerText = answerPrefix(kNoCertificateChosen);
      return Step::Answered;
    }
  }
  return Step::NeedsUser;
}

HostAnswer HostSession::serveWithUser(HostRequest& request, const std::function<bool()>& cancelled) {
  windows.showOrigin(request.origin);
  if (request.method == "getCertificate") return {chooseCertificate(request, cancelled), {}};
  // The page's choice may have been forgotten while the request waited.
  if (!consent.allows(request, *argument(request, 0))) return {answerPrefix(kNoCertificateChosen), {}};
  return sign(request);
}

std::string HostSession::chooseCertificate(const HostRequest& request, const std::function<bool()>& cancelled) {
  const MethodAnswer answer = methods.getCertificate();
  if (answer.code == kOk && !cancelled()) consent.remember(request, answer.payload);
  return answerText(answer);
}

// No key is used before the user consents: the key's own prompt, where it asks for a password
// or PIN, is the confirmation; any other key is used only after the confirmation window.
HostAnswer HostSession::sign(HostRequest& request) {
  const std::string& certificateText = *argument(request, 0);
  std::string& documentHex = *request.args[1];
  const bool approval = request.method == "signApproval";
  if (!windows.beginSignature(request.origin, approval ? RequestedSignature::Approval : RequestedSignature::Receipt)) {
    return {answerPrefix(kSigningRejected), {}};
  }
  SignedDocumentKept kept(documentHex);
  const int code = approval ? methods.signApproval(certificateText, documentHex, kept)
                            : methods.signReceipt(certificateText, documentHex, kept);
  windows.endSignature();
  if (code != kOk) return {answerPrefix(code), {}};
  return {answerPrefix(kOk), std::move(kept.document)};
}
