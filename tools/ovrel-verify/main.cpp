// ovrel-verify: validates the signatures of a signed document for the server that receives it.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/libxml_handles.h"
#include "platform/support_log.h"
#include "platform/whole_files.h"
#include "report_output.h"
#include "validation/check_failure.h"
#include "validation/certificate_sources.h"
#include "validation/http_exchange.h"
#include "validation/signed_document_parse.h"
#include "validation/trusted_list.h"
#include "validation/xades_elements.h"
#include "verify_command.h"

namespace {

// These match the exit statuses in the usage text: 1 failed, 2 bad usage or unusable input, 3
// indeterminate.
constexpr int kFailed = 1;
constexpr int kUnusable = 2;
constexpr int kIndeterminate = 3;

int refuse(const std::string& why) {
  noteSupportReason(why);
  std::fprintf(stderr, "ovrel-verify: %s\n", why.c_str());
  return kUnusable;
}

// The first TOTAL-FAILED decides at once. Otherwise any INDETERMINATE gives 3, and only all passed
// gives 0; indeterminate then failed gives 1.
int exitCodeOf(const std::vector<SignatureReport>& reports) {
  int code = 0;
  for (const SignatureReport& report : reports) {
    if (report.indication == Indication::TotalFailed) return kFailed;
    if (report.indication == Indication::Indeterminate) code = kIndeterminate;
  }
  return code;
}

int run(int argc, char** argv) {
  VerifyCommand command = parseVerifyCommand(argc, argv);
  if (command.help) {
    std::fputs(kVerifyUsage, stdout);
    return 0;
  }
  if (!command.error.empty()) {
    std::fprintf(stderr, "ovrel-verify: %s\n\n%s", command.error.c_str(), kVerifyUsage);
    return kUnusable;
  }
  std::string text;
  if (!readWholeFile(command.input, text)) return refuse("cannot read " + command.input);
  XmlDocPtr document;
  try {
    document = parseSignedDocument(text);
  } catch (const CheckFailure& failure) {
    return refuse(command.input + ": " + failure.what());
  }
  std::vector<const xmlNode*> signatures;
  for (const xmlNode* signature : signaturesOf(document.get())) {
    // With --signature, only a signature whose Id matches exactly is kept; when none matches, the
    // refusal below gives status 2.
    if (command.signatureId.empty() || idOf(signature) == command.signatureId) signatures.push_back(signature);
  }
  if (signatures.empty()) {
    return refuse(command.signatureId.empty() ? command.input + " holds no ds:Signature"
                                              : command.input + " has no ds:Signature with Id \"" + command.signatureId + "\"");
  }
  const HttpSession session;
  std::vector<SignatureReport> reports;
  try {
    ValidationSettings& settings = command.settings;
    // The trusted list is read only after the document parsed and a signature was found; a list
    // that cannot be read or verified throws CheckFailure and ends with status 2.
    if (!command.trustedList.empty()) {
      const std::vector<X509Ptr> signer = readCertificateFile(command.trustedListSigner);
      settings.trustedServices = readTrustedList(command.trustedList, signer.front().get());
      settings.trustedListGiven = true;
    }
    SignatureValidator validator(settings);
    for (const xmlNode* signature : signatures) reports.push_back(validator.validate(document.get(), signature));
  } catch (const CheckFailure& failure) {
    return refuse(failure.what());
  } catch (const std::bad_alloc&) {
    std::fputs("ovrel-verify: out of memory\n", stderr);
    return kFailed;
  }
  // The report is printed even when signatures failed; the outcome shows only in the exit status.
  std::fputs((command.json ? jsonReport(reports) : textReport(reports)).c_str(), stdout);
  return exitCodeOf(reports);
}

}  // namespace

int main(int argc, char** argv) {
  // run's status becomes the process's exit status through loggedRun, under the tool's name.
  return loggedRun("ovrel-verify", [&] { return run(argc, argv); });
}
