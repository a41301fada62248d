/*
 * Verifies a signature with the public key of a store certificate, parsed through the process-wide
 * cache. The caller states whether the key is elliptic-curve; that must match the key. Raw r‖s
 * ECDSA signatures are converted to DER before OpenSSL's one-shot verification, which hashes the
 * data itself.
 */
#include "platform/signature_check.h"

#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "platform/linux/openssl_handles.h"
#include "platform/linux/store_cache.h"

namespace {

// r and s, each half of the signature, as the DER sequence OpenSSL verifies.
std::vector<unsigned char> derOfRawEcdsa(const std::vector<unsigned char>& signature) {
  // r and s have equal length, so a 64-byte P-256 signature splits into two 32-byte halves.
  const int half = static_cast<int>(signature.size() / 2);
  EcdsaSigPtr pair(ECDSA_SIG_new());
  BignumPtr r(BN_bin2bn(signature.data(), half, nullptr));
  BignumPtr s(BN_bin2bn(signature.data() + half, half, nullptr));
  // Until set0 succeeds, r and s are still owned by their handles and are freed on this return.
  if (!pair || !r || !s || ECDSA_SIG_set0(pair.get(), r.get(), s.get()) != 1) return {};
  r.release();  // the pair owns them now
  s.release();
  unsigned char* out = nullptr;
  const int length = i2d_ECDSA_SIG(pair.get(), &out);
  // Frees the buffer i2d_ECDSA_SIG allocated once its bytes are copied.
  const OpenSslString owned(reinterpret_cast<char*>(out));
  return length > 0 ? std::vector<unsigned char>(out, out + length) : std::vector<unsigned char>();
}

X509Ptr parsedCertificate(PCCERT_CONTEXT certificate) {
  return StoreCache::process().certificates.parse(certificate->pbCertEncoded, certificate->cbCertEncoded);
}

}  // namespace

bool hasEllipticCurveKey(PCCERT_CONTEXT certificate) {
  const X509Ptr parsed = parsedCertificate(certificate);
  EVP_PKEY* key = parsed ? X509_get0_pubkey(parsed.get()) : nullptr;
  return key != nullptr && EVP_PKEY_get_base_id(key) == EVP_PKEY_EC;
}

bool signatureMatchesCertificate(PCCERT_CONTEXT certificate, const HashAlgorithm& hash, bool ellipticCurve,
                                 const unsigned char* data, std::size_t length,
                                 const std::vector<unsigned char>& signature) {
  const X509Ptr parsed = parsedCertificate(certificate);
  if (!parsed || signature.empty()) return false;
  EVP_PKEY* key = X509_get0_pubkey(parsed.get());
  const EVP_MD* digest = EVP_get_digestbyname(hash.opensslName);
  // A key kind different from what the caller expects fails the check before any verification is
  // attempted.
  if (key == nullptr || digest == nullptr || (EVP_PKEY_get_base_id(key) == EVP_PKEY_EC) != ellipticCurve) return false;
  const std::vector<unsigned char> checked = ellipticCurve ? derOfRawEcdsa(signature) : signature;
  EvpMdCtxPtr context(EVP_MD_CTX_new());
  // Verification fails on malformed DER as well as on a wrong signature; both return false.
  return context && EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key) == 1 &&
         EVP_DigestVerify(context.get(), checked.data(), checked.size(), data, length) == 1;
}
