/*
 * Hashes a buffer with a temporary CryptoAPI provider and hash object, both released by their
 * handle types on every return.
 */
#include "platform/digest.h"

#include <algorithm>

#include "platform/cryptoapi_handles.h"

// The provider type that offers SHA-1 and the SHA-2 family, without a key container.
std::vector<unsigned char> digestOf(const HashAlgorithm& hash, const void* data, std::size_t length) {
  ProviderHandle provider;
  HashHandle digest;
  if (!CryptAcquireContextW(provider.out(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) ||
      !CryptCreateHash(provider.get(), hash.id, 0, 0, digest.out())) {
    // An empty result is the only failure signal to callers.
    return {};
  }
  const auto* bytes = static_cast<const BYTE*>(data);
  for (std::size_t done = 0; done < length;) {
    // CryptHashData takes a DWORD length, so the data goes in pieces of at most 2^30 bytes; 3 GiB
    // is hashed as three 1 GiB pieces.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
    if (!CryptHashData(digest.get(), bytes + done, piece, 0)) return {};
    done += piece;
  }
  std::vector<unsigned char> value(hash.digestLength);
  DWORD size = static_cast<DWORD>(value.size());
  // Anything other than exactly digestLength bytes counts as failure.
  if (!CryptGetHashParam(digest.get(), HP_HASHVAL, value.data(), &size, 0) || size != value.size()) return {};
  return value;
}
