#include "platform/key_provider.h"

#include <string>

namespace {

bool providerParameter(HCRYPTPROV provider, DWORD parameter, std::string& value) {
  DWORD size = 0;
  if (!CryptGetProvParam(provider, parameter, nullptr, &size, 0) || size == 0) return false;
  value.assign(size, '\0');
  if (!CryptGetProvParam(provider, parameter, reinterpret_cast<BYTE*>(value.data()), &size, 0)) return false;
  value.resize(size > 0 && value[size - 1] == '\0' ? size - 1 : size);
  return true;
}

}  // namespace

// The Microsoft RSA providers keep their containers in one place: the AES provider opens the
// same container, with the same key, and hashes SHA-2.
HCRYPTPROV providerForHash(HCRYPTPROV keyProvider, ALG_ID) {
  std::string container;
  std::string type;
  std::string keysetType;
  if (!providerParameter(keyProvider, PP_CONTAINER, container) || !providerParameter(keyProvider, PP_PROVTYPE, type) ||
      type.size() != sizeof(DWORD)) {
    return 0;
  }
  DWORD providerType = 0;
  std::copy(type.begin(), type.end(), reinterpret_cast<char*>(&providerType));
  if (providerType != PROV_RSA_FULL && providerType != PROV_RSA_SCHANNEL && providerType != PROV_RSA_SIG) return 0;
  DWORD flags = 0;
  if (providerParameter(keyProvider, PP_KEYSET_TYPE, keysetType) && keysetType.size() == sizeof(DWORD)) {
    DWORD keyset = 0;
    std::copy(keysetType.begin(), keysetType.end(), reinterpret_cast<char*>(&keyset));
    flags = keyset & CRYPT_MACHINE_KEYSET;
  }
  HCRYPTPROV aes = 0;
  if (!CryptAcquireContextA(&aes, container.c_str(), MS_ENH_RSA_AES_PROV_A, PROV_RSA_AES, flags)) return 0;
  return aes;
}
