/*
 * Signs bytes with the private key of a certificate that the caller passes as PEM text.
 * signWithCertificate decodes the text and finds the identical certificate in the user's store. It
 * then checks key kind, key usage and the user's consent, and acquires the key into the shared
 * CryptoContext. It hands the signing to hashAndSignWithNcrypt or hashAndSign, depending on which
 * interface holds the key; both return the signature most significant byte first. The result is
 * then verified against the certificate before success is reported, and a HeldKey releases the key
 * from the context on every return after acquisition begins.
 */
#include "certs/sign_with_certificate.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "encoding/base64_codec.h"
#include "platform/certificate_key_usage.h"
#include "platform/cryptoapi_handles.h"
#include "platform/digest.h"
#include "platform/key_provider.h"
#include "platform/signature_check.h"
#include "platform/support_log.h"
#include "result_codes.h"

namespace {

// The platform's errors as GetLastError reports them (its headers declare some as HRESULTs).
constexpr DWORD kCancelledByUserError = static_cast<DWORD>(SCARD_W_CANCELLED_BY_USER);
constexpr DWORD kBadKeysetError = static_cast<DWORD>(NTE_BAD_KEYSET);

// hashAndSign retries only while the platform reports a bad keyset. Any other error ends the
// attempts at once.
constexpr int kSigningAttempts = 3;

// Decoded bytes that run on past the certificate still match it.
// The platform call that failed and its error, for the support log; `code` passes through.
int failedCall(const char* call, DWORD error, int code) {
  char reason[96];
  // The reason buffer holds 96 characters, and snprintf truncates a longer call name instead of
  // overrunning it.
  std::snprintf(reason, sizeof reason, "%s: error 0x%08lx", call, static_cast<unsigned long>(error));
  noteSupportReason(reason);
  return code;
}

bool sameCertificate(PCCERT_CONTEXT stored, const std::vector<unsigned char>& der) {
  // Only the stored certificate's length is compared, so decoded bytes with extra bytes after the
  // certificate still match. A shorter decoded buffer never matches.
  return stored->cbCertEncoded <= der.size() && std::memcmp(stored->pbCertEncoded, der.data(), stored->cbCertEncoded) == 0;
}

PCCERT_CONTEXT findInStore(HCERTSTORE store, const std::vector<unsigned char>& der) {
  // Passing the previous context to CertEnumCertificatesInStore releases it. The context returned
  // on a match is handed to the caller still held.
  for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(store, nullptr); certificate != nullptr;
       certificate = CertEnumCertificatesInStore(store, certificate)) {
    if (sameCertificate(certificate, der)) return certificate;
  }
  return nullptr;
}

// Gives the key back whatever happened, so no provider outlives the call.
struct HeldKey {
  CryptoContext& context;
  ~HeldKey() { context.releaseKey(); }
};

}  // namespace

// Swaps from both ends toward the middle. For length 5 it swaps 0 with 4 and 1 with 3, and leaves
// 2 in place.
void reverseBytes(unsigned char* buffer, std::size_t length) {
  for (std::size_t i = 0; i < length / 2; ++i) {
    std::swap(buffer[i], buffer[length - 1 - i]);
  }
}

int signWithCertificate(CryptoContext& context, const char* certificateText, const unsigned char* data,
                        std::size_t dataLength, std::vector<unsigned char>& signature) {
  // The default is RSA with SHA-1, so a certificate with an EC key fails here with
  // kKeyNotAcquired.
  return signWithCertificate(context, certificateText, data, dataLength, kRsaSha1, signature);
}

int signWithCertificate(CryptoContext& context, const char* certificateText, const unsigned char* data,
                        std::size_t dataLength, const SignatureAlgorithm& algorithm,
                        std::vector<unsigned char>& signature) {
  signature.clear();
  std::vector<unsigned char> der;
  if (!decodePemCertificate(certificateText, der)) return kCertificateUnreadable;
  CertStorePtr store = openUserStore();
  if (!store) return kStoreNotOpened;
  PCCERT_CONTEXT certificate = findInStore(store.get(), der);
  if (certificate == nullptr) return kCertificateNotInStore;
  der.clear();
  // A key of another kind than the algorithm names is never unlocked.
  const bool ellipticCurve = algorithm.key == KeyKind::Ec;
  if (hasEllipticCurveKey(certificate) != ellipticCurve) return kKeyNotAcquired;
  if (!keyUsageAllowsSignatures(certificate)) return kCertificateMayNotSign;
  // Consent is asked only after the key-kind and usage checks, so the user is never asked about a
  // certificate those checks refuse.
  if (!keyUseAllowed(context.keyPrompt)) return kCancelledByUser;

  // Declared before acquisition, so every return from here on, a failed acquisition included, runs
  // releaseKey.
  HeldKey held{context};
  context.keySpec = AT_SIGNATURE;
  // The window-handle flag is added only when a prompt window is given, so that the provider's
  // dialogs can use it.
  const DWORD flags = CRYPT_ACQUIRE_ALLOW_NCRYPT_KEY_FLAG |
                      (context.keyPrompt != nullptr ? CRYPT_ACQUIRE_WINDOW_HANDLE_FLAG : 0);
  if (!CryptAcquireCertificatePrivateKey(certificate, flags, context.keyPrompt, &context.keyProvider,
                                         &context.keySpec, nullptr)) {
    // The handle is reset so that the signing functions' zero check cannot take the failed output
    // for a key.
    context.keyProvider = 0;
    return failedCall("CryptAcquireCertificatePrivateKey", GetLastError(), kKeyNotAcquired);
  }
  // EC keys sign through the newer interface only; RSA keys through either, as the key's
  // provider holds them (a card's key storage provider, say, holds them in the newer one).
  const bool newerInterface = context.keySpec == CERT_NCRYPT_KEY_SPEC;
  if (ellipticCurve && !newerInterface) return kKeyNotAcquired;
  context.hashAlgorithm = algorithm.hash;
  const int code = newerInterface ? hashAndSignWithNcrypt(context, data, dataLength, ellipticCurve, signature)
                                  : hashAndSign(context, data, dataLength, signature);
  if (code != kOk) return code;
  // The signature is checked with the same data and hash against the certificate found in the
  // store, before kOk is returned.
  if (!signatureMatchesCertificate(certificate, *hashAlgorithm(algorithm.hash), ellipticCurve, data, dataLength,
                                   signature)) {
    signature.clear();  // the key is not the certificate's
    return kSigningFailed;
  }
  return kOk;
}

int hashAndSignWithNcrypt(CryptoContext& context, const unsigned char* data, std::size_t dataLength,
                          bool ellipticCurve, std::vector<unsigned char>& signature) {
  signature.clear();
  if (context.keyProvider == 0) return kNoKeyProvider;
  // An ALG_ID with no known HashAlgorithm yields kHashNotCreated before the key is used.
  const HashAlgorithm* algorithm = hashAlgorithm(context.hashAlgorithm);
  if (algorithm == nullptr) return kHashNotCreated;
  std::vector<unsigned char> digest = digestOf(*algorithm, data, dataLength);
  if (digest.empty()) return kHashDataFailed;
  const DWORD digestLength = static_cast<DWORD>(digest.size());
  // An RSA key wraps the digest in PKCS #1 v1.5 with the hash's DigestInfo; an EC key signs it bare.
  BCRYPT_PKCS1_PADDING_INFO padding{algorithm->cngName};
  void* paddingInfo = ellipticCurve ? nullptr : &padding;
  const DWORD flags = ellipticCurve ? 0 : BCRYPT_PAD_PKCS1;
  // The first call, with no buffer, only reports the needed size in `size`; the second call fills
  // the buffer.
  DWORD size = 0;
  if (const SECURITY_STATUS status =
          NCryptSignHash(context.keyProvider, paddingInfo, digest.data(), digestLength, nullptr, 0, &size, flags);
      status != 0) {
    return failedCall("NCryptSignHash", static_cast<DWORD>(status), kSignatureSizeUnknown);
  }
  signature.assign(size, 0);
  const SECURITY_STATUS status = NCryptSignHash(context.keyProvider, paddingInfo, digest.data(), digestLength,
                                                signature.data(), size, &size, flags);
  if (status == 0) return kOk;
  signature.clear();
  // Only a cancelled prompt maps to kCancelledByUser, and every other failure maps to
  // kSigningFailed. The status is logged in both cases.
  return failedCall("NCryptSignHash", static_cast<DWORD>(status),
                    static_cast<DWORD>(status) == kCancelledByUserError ? kCancelledByUser : kSigningFailed);
}

int hashAndSign(CryptoContext& context, const unsigned char* data, std::size_t dataLength,
                std::vector<unsigned char>& signature) {
  signature.clear();
  if (context.keyProvider == 0) return kNoKeyProvider;
  // providerForHash may supply a separate provider for this hash. When it yields 0, the key's own
  // provider makes the hash.
  ProviderHandle otherProvider;  // released after the hash made on it
  *otherProvider.out() = providerForHash(context.keyProvider, context.hashAlgorithm);
  const HCRYPTPROV hashingProvider = otherProvider.get() != 0 ? otherProvider.get() : context.keyProvider;
  HashHandle hash;
  if (!CryptCreateHash(hashingProvider, context.hashAlgorithm, 0, 0, hash.out())) {
    return failedCall("CryptCreateHash", GetLastError(), kHashNotCreated);
  }
  // One CryptHashData call takes a DWORD length, so larger data is refused as kHashDataFailed
  // rather than cut short.
  if (dataLength > std::numeric_limits<DWORD>::max() ||
      !CryptHashData(hash.get(), data, static_cast<DWORD>(dataLength), 0)) {
    return failedCall("CryptHashData", GetLastError(), kHashDataFailed);
  }
  DWORD size = 0;
  // With a null buffer the call only reports the signature's size.
  if (!CryptSignHashA(hash.get(), context.keySpec, nullptr, 0, nullptr, &size)) {
    return failedCall("CryptSignHash", GetLastError(), kSignatureSizeUnknown);
  }
  // assign may throw for a very large size; that becomes kOutOfMemory instead of an exception
  // escaping the result-code interface.
  try {
    signature.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }

  DWORD lastError = 0;
  for (int attempt = 1; attempt <= kSigningAttempts; ++attempt) {
    // Reset on each attempt to the full buffer size, because the call reads it as the capacity and
    // writes back the length produced.
    DWORD written = size;
    const BOOL signedOk = CryptSignHashA(hash.get(), context.keySpec, nullptr, 0, signature.data(), &written);
    // Read straight after the call, before anything else can overwrite the thread's last error.
    const DWORD error = GetLastError();
    if (signedOk) {
      // CryptSignHash writes the signature least significant byte first. Reversing gives the most
      // significant first order that callers receive.
      reverseBytes(signature.data(), written);
      return kOk;
    }
    if (error == kCancelledByUserError) {
      signature.clear();
      return failedCall("CryptSignHash", error, kCancelledByUser);
    }
    lastError = error;
    // Only a bad keyset is retried, up to kSigningAttempts calls in all. Three bad-keyset failures
    // end in kSigningFailed, with the last error logged.
    if (error != kBadKeysetError) break;
  }
  signature.clear();
  return failedCall("CryptSignHash", lastError, kSigningFailed);
}
