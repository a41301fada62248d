// Any text as the certificate a page passes back: decoded, parsed and described for each
// signature method (the first byte chooses it).
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/signature_method.h"
#include "engine/signature_uris.h"
#include "engine/signer_certificate.h"

namespace {

const char* const kMethodUris[] = {kRsaSha1SignatureUri, kRsaSha256SignatureUri, kRsaSha512SignatureUri,
                                   kEcdsaSha384SignatureUri};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const SignatureMethod* method = signatureMethodNamed(kMethodUris[data[0] % 4]);
  // Texts of interest start with the PEM header; give the fuzzer a head start.
  const std::string text = "-----BEGIN CERTIFICATE-----\n" + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  SignerCertificate certificate;
  const int code = readSignerCertificate(text.c_str(), *method, certificate);
  if (code != 0 && code != 21) __builtin_trap();
  if (code == 0 && (certificate.digestBase64.empty() || certificate.serialNumber.empty())) __builtin_trap();
  return 0;
}
