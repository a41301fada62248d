// Any text as the certificate a page passes back: decoded, parsed and described.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/signer_certificate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Texts of interest start with the PEM header; give the fuzzer a head start.
  const std::string text = "-----BEGIN CERTIFICATE-----\n" + std::string(reinterpret_cast<const char*>(data), size);
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  SignerCertificate certificate;
  const int code = readSignerCertificate(text.c_str(), certificate);
  if (code != 0 && code != 21) __builtin_trap();
  if (code == 0 && (certificate.digestBase64.size() != 28 || certificate.serialNumber.empty())) __builtin_trap();
  return 0;
}
