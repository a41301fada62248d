// What ovrel-extend and ovrel-verify read from a signed document: the signature found and its
// places for unsigned properties, every reference followed through its transforms (XPath
// filters included), the signature value and signing certificate checked, the archive
// time-stamp's input formed, and the whole validation offline (kept certificates, OCSP
// responses, CRLs and time-stamp tokens).
#include <cstddef>
#include <cstdint>
#include <string>

#include "validation/check_failure.h"
#include "extend/signature_document.h"
#include "validation/archive_input.h"
#include "validation/digest_sink.h"
#include "validation/signature_validator.h"
#include "validation/signature_verification.h"
#include "validation/validation_problem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  try {
    const SignatureDocument document(std::string(reinterpret_cast<const char*>(data), size));
    document.withUnsignedSignatureProperties("<x/>");
    const UrlMap urls;
    try {
      verifySignature(document.tree(), document.signature(), urls);
    } catch (const ValidationProblem&) {
    }
    const ElementIndex ids(document.tree());
    DigestSink sink(EVP_sha256());
    writeArchiveInput({document.tree(), document.signature(), ids, urls}, Canonicalization{}, nullptr, sink);
    // One validator for the run: loading the system's trust store for each input would be most of the time.
    static const ValidationSettings offline = [] {
      ValidationSettings settings;
      settings.offline = true;
      return settings;
    }();
    static SignatureValidator validator(offline);
    validator.validate(document.tree(), document.signature());
  } catch (const CheckFailure&) {
  } catch (const ValidationProblem&) {
  }
  return 0;
}
