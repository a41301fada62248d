// Owning handles for the certificate platform's objects, so every path releases them.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/cryptoapi.h"

struct CertStoreCloser {
  void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};
using CertStorePtr = std::unique_ptr<std::remove_pointer_t<HCERTSTORE>, CertStoreCloser>;

struct CertContextFreer {
  void operator()(PCCERT_CONTEXT context) const { CertFreeCertificateContext(context); }
};
using CertContextPtr = std::unique_ptr<const CERT_CONTEXT, CertContextFreer>;

// Handles that are plain numbers: released by their function unless zero.
template <typename Handle, BOOL (*Release)(Handle)>
class CryptHandle {
 public:
  CryptHandle() = default;
  CryptHandle(const CryptHandle&) = delete;
  CryptHandle& operator=(const CryptHandle&) = delete;
  ~CryptHandle() {
    if (handle != 0) Release(handle);
  }
  Handle* out() { return &handle; }
  Handle get() const { return handle; }

 private:
  Handle handle = 0;
};

inline BOOL destroyHash(HCRYPTHASH hash) { return CryptDestroyHash(hash); }
using HashHandle = CryptHandle<HCRYPTHASH, destroyHash>;

inline BOOL releaseProvider(HCRYPTPROV provider) { return CryptReleaseContext(provider, 0); }
using ProviderHandle = CryptHandle<HCRYPTPROV, releaseProvider>;

// The user's "MY" store, or null.
inline CertStorePtr openUserStore() {
  return CertStorePtr(
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, static_cast<const void*>(L"MY")));
}
