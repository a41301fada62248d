// Any bytes as a page's template, completed with a test signer of either kind (an RSA key and
// an EC key, made when the fuzzer starts; the first byte chooses), so that the SHA-1, SHA-2 and
// ECDSA methods a template names all sign.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/sign_engine.h"
#include "page_actions.h"
#include "test_pki.h"

namespace {

std::string signerTexts[2];
SignEngine* engine = nullptr;

std::string addSigner(const std::filesystem::path& store, const char* name, EVP_PKEY* key) {
  X509Ptr certificate = makeCertificate({{{"C", "PL"}, {"CN", name}}}, key, nullptr, key);
  const std::string text = pemOf(certificate.get());
  writeFile(store / (std::string(name) + ".crt"), text);
  writeFile(store / (std::string(name) + ".key"), privateKeyPem(key));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/ovrel-fuzz-XXXXXX";
  const std::filesystem::path store = std::filesystem::path(mkdtemp(pattern)) / "MY";
  std::filesystem::create_directories(store);
  setenv("OVREL_SIGN_STORE", store.c_str(), 1);
  signerTexts[0] = addSigner(store, "0001-rsa", sharedRsaKey(2048));
  signerTexts[1] = addSigner(store, "0002-ec", sharedEcKey("P-256"));
  engine = new SignEngine;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string signedHex;
  const std::string templateText(reinterpret_cast<const char*>(data + 1), size - 1);
  const int code = engine->completeSignature(signerTexts[data[0] & 1].c_str(), toHex(templateText).c_str(),
                                             data[0] & 2 ? Commitment::ProofOfReceipt : Commitment::ProofOfApproval,
                                             signedHex);
  if (code == 0 && (signedHex.empty() || signedHex.size() % 2 != 0)) __builtin_trap();
  if (code != 0 && code != 7 && code != 33 && code != 90 && code != 34) __builtin_trap();
  return 0;
}
