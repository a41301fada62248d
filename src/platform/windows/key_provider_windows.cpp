/*
 * Helps sign with a key held by a CryptoAPI provider: reads the key provider's container name,
 * provider type and keyset type, and for SHA-2 opens the AES provider over the same container. It
 * also asks the prompt's callback, if any, whether the key may be used.
 */
#include "platform/key_provider.h"

#include <string>

#include "platform/windows/key_prompt.h"

namespace {

bool providerText(HCRYPTPROV provider, DWORD parameter, std::string& text) {
  DWORD size = 0;
  // The first call asks only for the size; zero is treated as nothing to read.
  if (!CryptGetProvParam(provider, parameter, nullptr, &size, 0) || size == 0) return false;
  text.assign(size, '\0');
  if (!CryptGetProvParam(provider, parameter, reinterpret_cast<BYTE*>(text.data()), &size, 0)) return false;
  // The value ends at its first NUL; without one the whole returned size is kept.
  text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
  return true;
}

bool providerNumber(HCRYPTPROV provider, DWORD parameter, DWORD& number) {
  DWORD size = sizeof number;
  return CryptGetProvParam(provider, parameter, reinterpret_cast<BYTE*>(&number), &size, 0) && size == sizeof number;
}

}  // namespace

// The Microsoft RSA providers keep their containers in one place: the AES provider opens the
// same container, with the same key, and signs SHA-2 hashes.
HCRYPTPROV providerForHash(HCRYPTPROV keyProvider, ALG_ID algorithm) {
  std::string container;
  DWORD type = 0;
  if (algorithm == CALG_SHA1 || !providerText(keyProvider, PP_CONTAINER, container) ||
      !providerNumber(keyProvider, PP_PROVTYPE, type)) {
    // SHA-1 needs no second provider; 0 means no AES provider was opened.
    return 0;
  }
  // Only these three RSA provider types qualify; any other type gives 0.
  if (type != PROV_RSA_FULL && type != PROV_RSA_SCHANNEL && type != PROV_RSA_SIG) return 0;
  DWORD keyset = 0;
  // Only the machine-keyset bit is carried over, so the container is looked up in the same keyset
  // as the original. If the type cannot be read, the user's keyset is used.
  const DWORD flags = providerNumber(keyProvider, PP_KEYSET_TYPE, keyset) ? keyset & CRYPT_MACHINE_KEYSET : 0;
  HCRYPTPROV aes = 0;
  if (!CryptAcquireContextA(&aes, container.c_str(), MS_ENH_RSA_AES_PROV_A, PROV_RSA_AES, flags)) return 0;
  // The open handle goes to the caller.
  return aes;
}

bool keyUseAllowed(KeyPrompt* prompt) {
  // No prompt, or a prompt without a callback, allows the use.
  return prompt == nullptr || prompt->allowsKeyUse == nullptr || prompt->allowsKeyUse(prompt->allowsKeyUseContext);
}
