/*
 * Turns raw file bytes into a PKCS #12 structure, then extracts the personal key and certificate
 * from it. Extraction is first tried with whatever algorithms are already available. Only if that
 * fails is it tried again, with OpenSSL's default and legacy providers loaded just for the retry.
 * Every path clears OpenSSL's error queue, so errors from a failed parse never reach later OpenSSL
 * calls.
 */
#include "pkcs12_file.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

namespace {

// OpenSSL's legacy algorithms beside its default ones, for as long as this lives.
class LegacyAlgorithms {
 public:
  LegacyAlgorithms()
      : defaultProvider(OSSL_PROVIDER_load(nullptr, "default")), legacyProvider(OSSL_PROVIDER_load(nullptr, "legacy")) {
    // A provider that fails to load leaves entries in the error queue; they are dropped here
    // because loaded() reports the failure instead.
    ERR_clear_error();
  }
  LegacyAlgorithms(const LegacyAlgorithms&) = delete;
  LegacyAlgorithms& operator=(const LegacyAlgorithms&) = delete;
  ~LegacyAlgorithms() {
    if (legacyProvider != nullptr) OSSL_PROVIDER_unload(legacyProvider);
    if (defaultProvider != nullptr) OSSL_PROVIDER_unload(defaultProvider);
  }
  bool loaded() const { return defaultProvider != nullptr && legacyProvider != nullptr; }

 private:
  OSSL_PROVIDER* defaultProvider;
  OSSL_PROVIDER* legacyProvider;
};

bool parsePkcs12(PKCS12* pkcs12, const SecretBuffer& password, EvpPkeyPtr& key, X509Ptr& certificate) {
  EVP_PKEY* rawKey = nullptr;
  X509* rawCertificate = nullptr;
  STACK_OF(X509)* rawAuthorities = nullptr;
  const bool parsed = PKCS12_parse(pkcs12, password.data(), &rawKey, &rawCertificate, &rawAuthorities) == 1;
  // The raw outputs go into owning handles whether or not the parse succeeded, and the authority
  // stack goes into a local handle, so it is released at return.
  key.reset(rawKey);
  certificate.reset(rawCertificate);
  X509StackPtr authorities(rawAuthorities);  // CA certificates are not personal: left out
  ERR_clear_error();
  return parsed;
}

}  // namespace

Pkcs12Ptr pkcs12Of(const std::vector<unsigned char>& data) {
  const unsigned char* in = data.data();
  Pkcs12Ptr pkcs12(d2i_PKCS12(nullptr, &in, static_cast<long>(data.size())));
  ERR_clear_error();
  return pkcs12;
}

bool openPkcs12(PKCS12* pkcs12, const SecretBuffer& password, EvpPkeyPtr& key, X509Ptr& certificate, bool& usedLegacy) {
  usedLegacy = false;
  if (parsePkcs12(pkcs12, password, key, certificate)) return true;
  // The providers exist only for this retry and are unloaded when the function returns.
  const LegacyAlgorithms legacy;
  usedLegacy = true;
  return legacy.loaded() && parsePkcs12(pkcs12, password, key, certificate);
}
