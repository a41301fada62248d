// Any bytes as a page's template, completed with a test signer whose key and certificate
// are made when the fuzzer starts.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/sign_engine.h"
#include "page_actions.h"
#include "test_pki.h"

namespace {

std::string certificateText;
SignEngine* engine = nullptr;


}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/ovrel-fuzz-XXXXXX";
  const std::filesystem::path store = std::filesystem::path(mkdtemp(pattern)) / "MY";
  setenv("OVREL_SIGN_STORE", store.c_str(), 1);
  X509Ptr certificate = makeCertificate({{{"C", "PL"}, {"CN", "Fuzz Signer"}}}, sharedRsaKey(2048), nullptr,
                                        sharedRsaKey(2048));
  certificateText = pemOf(certificate.get());
  writeFile(store / "0001-fuzz.crt", certificateText);
  writeFile(store / "0001-fuzz.key", privateKeyPem(sharedRsaKey(2048)));
  engine = new SignEngine;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string signedHex;
  const int code = engine->completeSignature(certificateText.c_str(), toHex(std::string(reinterpret_cast<const char*>(data), size)).c_str(),
                                             size % 2 == 0 ? Commitment::ProofOfApproval : Commitment::ProofOfReceipt,
                                             signedHex);
  if (code == 0 && (signedHex.empty() || signedHex.size() % 2 != 0)) __builtin_trap();
  if (code != 0 && code != 33 && code != 90 && code != 34) __builtin_trap();
  return 0;
}
