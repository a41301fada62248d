/*
 * Implements the Windows-style certificate and key calls over CertificateStore, CertificateRecord
 * and OpenSSL, and each handle is a raw pointer to an object of this file or to the store.
 * CryptAcquireCertificatePrivateKey wraps a record's KeySource in a KeyProvider. CryptCreateHash
 * binds a HashObject with a running OpenSSL digest to that provider, and CryptSignHashA finishes
 * the digest and has the provider's source sign it. NCryptSignHash takes the same KeyProvider as
 * its key handle and signs a hash the caller made. Failures are recorded in the file-wide
 * lastError, which GetLastError returns.
 */
#include "platform/linux/cryptoapi.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/linux/certificate_store.h"
#include "platform/hash_algorithms.h"
#include "platform/linux/name_text.h"

namespace {

// Only the browser's plugin thread calls into the plugin, so one value serves. (A
// thread-local gave the library a TLS block of its own; once the library was unloaded,
// LeakSanitizer's scan at exit crashed on it now and then.)
DWORD lastError = 0;

// What an HCRYPTPROV or an NCRYPT_KEY_HANDLE stands for: one acquired key and the prompt its
// provider may use.
struct KeyProvider {
  // Owned; it is freed with the provider by CryptReleaseContext or NCryptFreeObject.
  std::unique_ptr<KeySource> source;
  // Not owned. It comes from the acquire call's parameters and is null unless
  // CRYPT_ACQUIRE_WINDOW_HANDLE_FLAG was set.
  KeyPrompt* prompt;
  // Fixed at acquire time by signatureSizeOf. When it is 0, both signing calls fail before the key
  // source is touched.
  std::size_t signatureSize;
};

// Borrows its provider: destroying the hash leaves the provider alone, and CryptSignHashA
// dereferences it, so the provider must outlive the hash.
struct HashObject {
  KeyProvider* provider;
  const HashAlgorithm* algorithm;
  // Fed by CryptHashData and never finished itself, because CryptSignHashA finishes a copy.
  EvpMdCtxPtr digest;
};

// The signature's size for a key: the modulus for RSA, r and s for EC.
BOOL fail(DWORD error) {
  // Returns FALSE, so BOOL functions can return fail(...) directly; functions that return handles
  // call it and then return null.
  lastError = error;
  return FALSE;
}

// Copies `text` cut to `capacity` with its terminating zero; without a buffer, the size needed.
DWORD copyCut(const std::string& text, char* buffer, DWORD capacity) {
  // Without a buffer, returns the text's length plus the terminator, capped at the DWORD range;
  // "CN=A" gives 5.
  if (buffer == nullptr || capacity == 0) return static_cast<DWORD>(std::min<std::size_t>(text.size() + 1, 0xFFFFFFFF));
  // capacity is at least 1 here, so capacity - 1 cannot wrap. With capacity 3 and "CN=A", "CN" and
  // a zero are written and 3 is returned.
  const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return static_cast<DWORD>(copied + 1);
}

// Null for a missing blob, missing data, or bytes d2i_X509_NAME rejects.
X509NamePtr nameOf(const CERT_NAME_BLOB* blob) {
  if (blob == nullptr || blob->pbData == nullptr) return nullptr;
  const unsigned char* in = blob->pbData;
  return X509NamePtr(d2i_X509_NAME(nullptr, &in, static_cast<long>(blob->cbData)));
}

}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }

// flags must equal CERT_SYSTEM_STORE_CURRENT_USER exactly, so any extra bit is refused like any
// other provider or store name.
HCERTSTORE CertOpenStore(uintptr_t provider, DWORD, HCRYPTPROV, DWORD flags, const void* para) {
  const auto* name = static_cast<const wchar_t*>(para);
  if (provider != CERT_STORE_PROV_SYSTEM_W || flags != CERT_SYSTEM_STORE_CURRENT_USER || name == nullptr ||
      std::wcscmp(name, L"MY") != 0) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto store = CertificateStore::open(CertificateStore::userStoreDirectory());
  if (!store) {
    fail(CRYPT_E_NOT_FOUND);
    return nullptr;
  }
  // The caller owns the store from here, and CertCloseStore deletes it.
  return store.release();
}

BOOL CertCloseStore(HCERTSTORE store, DWORD) {
  // The store's records go with it, so every context enumerated from it ends here.
  delete store;
  return TRUE;
}

PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE store, PCCERT_CONTEXT previous) {
  if (store == nullptr) return nullptr;
  const CertificateRecord* next = store->recordAfter(previous);
  // A null return marks the end of the enumeration, and GetLastError then tells why.
  if (next == nullptr) lastError = CRYPT_E_NOT_FOUND;
  return next;
}

PCCERT_CONTEXT CertCreateCertificateContext(DWORD encodingType, const BYTE* encoded, DWORD encodedLength) {
  if ((encodingType & X509_ASN_ENCODING) == 0) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto record = CertificateRecord::fromDer(encoded, encodedLength);
  if (!record) {
    fail(CRYPT_E_ASN1_BADTAG);
    return nullptr;
  }
  // The caller owns this context. CertFreeCertificateContext deletes contexts whose hCertStore is
  // null.
  return record.release();
}

BOOL CertFreeCertificateContext(PCCERT_CONTEXT context) {
  // Contexts of a store live as long as the store.
  if (context != nullptr && context->hCertStore == nullptr) delete CertificateRecord::of(context);
  return TRUE;
}

DWORD CertNameToStrA(DWORD, const CERT_NAME_BLOB* name, DWORD strType, char* text, DWORD capacity) {
  X509NamePtr parsed = nameOf(name);
  // An unparsable name or any other string type gives the empty text, so the result is 1 whether
  // or not a buffer is given.
  if (!parsed || strType != CERT_X500_NAME_STR) return copyCut("", text, capacity);
  return copyCut(x500NameText(parsed.get()), text, capacity);
}

DWORD CertGetNameStringA(PCCERT_CONTEXT context, DWORD type, DWORD flags, void*, char* name, DWORD capacity) {
  if (context == nullptr || type != CERT_NAME_SIMPLE_DISPLAY_TYPE) return copyCut("", name, capacity);
  const X509* certificate = CertificateRecord::of(context)->certificate.get();
  // The issuer flag picks the issuer's name; without it, the subject's name is used.
  const X509_NAME* which =
      (flags & CERT_NAME_ISSUER_FLAG) != 0 ? X509_get_issuer_name(certificate) : X509_get_subject_name(certificate);
  return copyCut(simpleDisplayName(which), name, capacity);
}

BOOL CryptAcquireCertificatePrivateKey(PCCERT_CONTEXT context, DWORD flags, void* parameters, HCRYPTPROV* provider,
                                       DWORD* keySpec, BOOL* callerMustFree) {
  if (context == nullptr || provider == nullptr || keySpec == nullptr) return fail(ERROR_INVALID_PARAMETER);
  const CertificateRecord* record = CertificateRecord::of(context);
  // A record without a key finder counts as having no key.
  std::unique_ptr<KeySource> source = record->findKey ? record->findKey() : nullptr;
  if (!source) return fail(CRYPT_E_NO_KEY_PROPERTY);
  auto* prompt = (flags & CRYPT_ACQUIRE_WINDOW_HANDLE_FLAG) != 0 ? static_cast<KeyPrompt*>(parameters) : nullptr;
  EVP_PKEY* publicKey = X509_get0_pubkey(record->certificate.get());
  // The older key interface holds RSA keys only; an EC key comes through the newer one.
  const bool ec = EVP_PKEY_is_a(publicKey, "EC") == 1;
  // Without the newer-interface flag an EC key cannot be handed out. The source found above is
  // dropped, and no provider is made.
  if (ec && (flags & CRYPT_ACQUIRE_ALLOW_NCRYPT_KEY_FLAG) == 0) return fail(NTE_BAD_ALGID);
  *provider = reinterpret_cast<HCRYPTPROV>(new KeyProvider{std::move(source), prompt, signatureSizeOf(publicKey)});
  *keySpec = ec ? CERT_NCRYPT_KEY_SPEC : AT_SIGNATURE;
  if (callerMustFree != nullptr) *callerMustFree = TRUE;
  return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD) {
  // This also frees nothing the hashes made from it hold, so those hashes must be destroyed before
  // the provider is released.
  delete reinterpret_cast<KeyProvider*>(provider);
  return TRUE;
}

BOOL CryptCreateHash(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTKEY, DWORD, HCRYPTHASH* hash) {
  if (provider == 0 || hash == nullptr) return fail(ERROR_INVALID_PARAMETER);
  // Null for an ALG_ID the table does not know.
  const HashAlgorithm* hashAlgorithmOf = hashAlgorithm(algorithm);
  if (hashAlgorithmOf == nullptr) return fail(NTE_BAD_ALGID);
  EvpMdCtxPtr digest(EVP_MD_CTX_new());
  const EVP_MD* md = EVP_get_digestbyname(hashAlgorithmOf->opensslName);
  // The digest is looked up by its OpenSSL name. A missing name or a failed init gives NTE_FAIL.
  if (!digest || md == nullptr || EVP_DigestInit_ex(digest.get(), md, nullptr) != 1) return fail(NTE_FAIL);
  *hash = reinterpret_cast<HCRYPTHASH>(
      new HashObject{reinterpret_cast<KeyProvider*>(provider), hashAlgorithmOf, std::move(digest)});
  return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD length, DWORD) {
  auto* object = reinterpret_cast<HashObject*>(hash);
  // Null data with length 0 is accepted, so an empty message can be hashed.
  if (object == nullptr || (data == nullptr && length != 0)) return fail(ERROR_INVALID_PARAMETER);
  if (EVP_DigestUpdate(object->digest.get(), data, length) != 1) return fail(NTE_BAD_HASH);
  return TRUE;
}

BOOL CryptSignHashA(HCRYPTHASH hash, DWORD keySpec, const char*, DWORD, BYTE* signature, DWORD* signatureLength) {
  auto* object = reinterpret_cast<HashObject*>(hash);
  // Only AT_SIGNATURE is accepted, so a provider acquired with CERT_NCRYPT_KEY_SPEC (an EC key)
  // signs only through NCryptSignHash.
  if (object == nullptr || signatureLength == nullptr || keySpec != AT_SIGNATURE) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  KeyProvider& provider = *object->provider;
  if (provider.signatureSize == 0) return fail(NTE_BAD_ALGID);
  // Size query: nothing is hashed or signed.
  if (signature == nullptr) {
    *signatureLength = static_cast<DWORD>(provider.signatureSize);
    return TRUE;
  }
  // A buffer too small gets the needed size back along with ERROR_MORE_DATA.
  if (*signatureLength < provider.signatureSize) {
    *signatureLength = static_cast<DWORD>(provider.signatureSize);
    return fail(ERROR_MORE_DATA);
  }
  // Finish a copy, so that the hash can sign again after a failed attempt.
  EvpMdCtxPtr finished(EVP_MD_CTX_new());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (!finished || EVP_MD_CTX_copy_ex(finished.get(), object->digest.get()) != 1 ||
      EVP_DigestFinal_ex(finished.get(), digest, &digestLength) != 1) {
    return fail(NTE_BAD_HASH);
  }
  std::vector<BYTE> bigEndian;
  // signDigest returns 0 on success, or the error to report, and fills the signature most
  // significant byte first.
  if (const DWORD error =
          provider.source->signDigest(*object->algorithm, digest, digestLength, provider.prompt, bigEndian)) {
    return fail(error);
  }
  // The returned length is checked against the caller's capacity before anything is written.
  if (bigEndian.size() > *signatureLength) return fail(NTE_FAIL);
  // The bytes are reversed into least-significant-first order: 01 02 03 is written as 03 02 01.
  // The length reported is the source's, which can be below signatureSize.
  std::reverse_copy(bigEndian.begin(), bigEndian.end(), signature);
  *signatureLength = static_cast<DWORD>(bigEndian.size());
  return TRUE;
}

BOOL CryptDestroyHash(HCRYPTHASH hash) {
  delete reinterpret_cast<HashObject*>(hash);
  return TRUE;
}

SECURITY_STATUS NCryptSignHash(NCRYPT_KEY_HANDLE key, void*, const BYTE* hashValue, DWORD hashLength, BYTE* signature,
                               DWORD signatureLength, DWORD* result, DWORD) {
  auto* provider = reinterpret_cast<KeyProvider*>(key);
  if (provider == nullptr || hashValue == nullptr || result == nullptr) {
    return static_cast<SECURITY_STATUS>(NTE_INVALID_PARAMETER);
  }
  const HashAlgorithm* algorithm = nullptr;
  // The hash algorithm is inferred from the hash's length alone: 20, 32, 48 or 64 bytes pick
  // SHA-1, SHA-256, SHA-384 or SHA-512. Padding info and flags are ignored.
  for (const ALG_ID id : {CALG_SHA1, CALG_SHA_256, CALG_SHA_384, CALG_SHA_512}) {
    if (hashAlgorithm(id)->digestLength == hashLength) algorithm = hashAlgorithm(id);
  }
  if (algorithm == nullptr || provider->signatureSize == 0) return static_cast<SECURITY_STATUS>(NTE_INVALID_PARAMETER);
  *result = static_cast<DWORD>(provider->signatureSize);
  // Size query: *result is set and 0 is returned with nothing signed.
  if (signature == nullptr) return 0;
  if (signatureLength < provider->signatureSize) return static_cast<SECURITY_STATUS>(NTE_BUFFER_TOO_SMALL);
  std::vector<BYTE> bigEndian;
  if (const DWORD error =
          provider->source->signDigest(*algorithm, hashValue, hashLength, provider->prompt, bigEndian)) {
    return static_cast<SECURITY_STATUS>(error);
  }
  // Here the signature must be exactly signatureSize bytes, as fixed-length r and s are.
  if (bigEndian.size() != provider->signatureSize) return static_cast<SECURITY_STATUS>(NTE_FAIL);
  // Copied in the source's big-endian order, unreversed, unlike CryptSignHashA.
  std::copy(bigEndian.begin(), bigEndian.end(), signature);
  return 0;
}

SECURITY_STATUS NCryptFreeObject(NCRYPT_KEY_HANDLE object) {
  delete reinterpret_cast<KeyProvider*>(object);
  return 0;
}

// For EC, twice the byte length of the key's bits: P-256 gives 2 × 32 = 64, and P-521 gives 2 ×
// ((521 + 7) / 8) = 132. Otherwise the result is what EVP_PKEY_get_size reports (256 for
// RSA-2048), or 0 when that is not positive.
std::size_t signatureSizeOf(EVP_PKEY* key) {
  if (EVP_PKEY_is_a(key, "EC") == 1) return 2 * ((static_cast<std::size_t>(EVP_PKEY_get_bits(key)) + 7) / 8);
  const int size = EVP_PKEY_get_size(key);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}
