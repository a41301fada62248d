// On Windows the key's own provider asks for a PIN or password; what the system hands it is
// the window to ask over. CryptAcquireCertificatePrivateKey (CRYPT_ACQUIRE_WINDOW_HANDLE_FLAG)
// takes a pointer to that window's handle, which is this object's address.
#pragma once

#include <type_traits>

#include "platform/cryptoapi.h"

class KeyPrompt {
 public:
  HWND owner = nullptr;
  // Asked before the key is acquired (keyUseAllowed): whether the user allows its use; none
  // where nothing is to be confirmed (the plugin's keys).
  bool (*allowsKeyUse)(void* context) = nullptr;
  void* allowsKeyUseContext = nullptr;
};
static_assert(std::is_standard_layout_v<KeyPrompt>, "its address is the owner handle's");
