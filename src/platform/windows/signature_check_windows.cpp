/*
 * Verifies a signature against a certificate's own public key with CNG. The key is imported from
 * the certificate, the data is hashed through digestOf, and the hash is checked with PKCS #1 v1.5
 * padding for RSA or plain ECDSA.
 */
#include "platform/signature_check.h"

#include <bcrypt.h>

#include <cstring>

#include "platform/digest.h"

namespace {

// Destroys the imported key on every return path.
struct KeyHandle {
  BCRYPT_KEY_HANDLE key = nullptr;
  ~KeyHandle() {
    if (key != nullptr) BCryptDestroyKey(key);
  }
};

}  // namespace

bool hasEllipticCurveKey(PCCERT_CONTEXT certificate) {
  const char* algorithm = certificate->pCertInfo->SubjectPublicKeyInfo.Algorithm.pszObjId;
  // Compares the public key's algorithm identifier; a missing identifier counts as not elliptic.
  return algorithm != nullptr && std::strcmp(algorithm, szOID_ECC_PUBLIC_KEY) == 0;
}

bool signatureMatchesCertificate(PCCERT_CONTEXT certificate, const HashAlgorithm& hash, bool ellipticCurve,
                                 const unsigned char* data, std::size_t length,
                                 const std::vector<unsigned char>& signature) {
  KeyHandle publicKey;
  if (signature.empty() || !CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, &certificate->pCertInfo->SubjectPublicKeyInfo,
                                                        0, nullptr, &publicKey.key)) {
    // An empty signature is rejected before any key is imported.
    return false;
  }
  std::vector<unsigned char> digest = digestOf(hash, data, length);
  if (digest.empty()) return false;
  // The hash's CNG name goes into the padding so that RSA verification expects that hash in the
  // signed digest.
  BCRYPT_PKCS1_PADDING_INFO padding{hash.cngName};
  const NTSTATUS status = BCryptVerifySignature(
      publicKey.key, ellipticCurve ? nullptr : &padding, digest.data(), static_cast<ULONG>(digest.size()),
      const_cast<PUCHAR>(signature.data()), static_cast<ULONG>(signature.size()), ellipticCurve ? 0 : BCRYPT_PAD_PKCS1);
  // Zero is success; every other status counts as a mismatch.
  return status == 0;
}
