/*
 * Holds the process-wide CryptoContext. Its list is rebuilt from the user store on each
 * listCertificates call, and its key handle is released through CNG or the older CryptoAPI
 * according to keySpec.
 */
#include "certs/crypto_context.h"

#include <new>

#include "certs/certificate_texts.h"
#include "certs/distinguished_name.h"
#include "platform/cryptoapi_handles.h"
#include "result_codes.h"

bool appearsInCertificateList(PCCERT_CONTEXT certificate) {
  std::string slashName;
  // Only the conversion's result code matters; the slash text is discarded.
  return toSlashName(issuerNameText(certificate).c_str(), slashName) == kOk;
}

CryptoContext& CryptoContext::process() {
  // This is a function-local static, created on first call; its destruction at exit releases any
  // key still held.
  static CryptoContext context;
  return context;
}

CryptoContext::~CryptoContext() { releaseKey(); }

void CryptoContext::releaseKey() {
  // Zero means no key is held; resetting to zero afterwards makes a repeated call harmless.
  if (keyProvider == 0) return;
  if (keySpec == CERT_NCRYPT_KEY_SPEC) {
    NCryptFreeObject(keyProvider);
  } else {
    CryptReleaseContext(keyProvider, 0);
  }
  keyProvider = 0;
}

int CryptoContext::listCertificates() try {
  // Clearing first leaves the list empty when the store cannot be opened.
  certificates.clear();
  CertStorePtr store = openUserStore();
  if (!store) {
    return kStoreNotOpened;
  }
  // CertEnumCertificatesInStore frees the context passed to it, so the loop ends holding none.
  for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(store.get(), nullptr); certificate != nullptr;
       certificate = CertEnumCertificatesInStore(store.get(), certificate)) {
    if (!appearsInCertificateList(certificate)) continue;
    certificates.push_back({displayName(certificate, 0), displayName(certificate, CERT_NAME_ISSUER_FLAG),
                            serialText(certificate), certificatePemText(certificate), signingFitnessOf(certificate)});
  }
  return kOk;
} catch (const std::bad_alloc&) {
  // A bad_alloc partway through leaves no partial list.
  certificates.clear();
  return kOutOfMemory;
}
