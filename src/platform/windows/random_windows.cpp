/*
 * Fills a caller's buffer from CryptGenRandom through a provider with no key container.
 */
#include "platform/random_bytes.h"

#include <algorithm>

#include "platform/cryptoapi_handles.h"

bool fillWithRandomBytes(unsigned char* bytes, std::size_t count) {
  ProviderHandle provider;
  if (!CryptAcquireContextW(provider.out(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return false;
  for (std::size_t done = 0; done < count;) {
    // CryptGenRandom takes a DWORD length, so large buffers go in pieces of at most 2^30 bytes. A
    // count of zero generates nothing and returns true.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    if (!CryptGenRandom(provider.get(), piece, bytes + done)) return false;
    done += piece;
  }
  return true;
}
