// The same key in a provider that can hash what a signature needs.
#pragma once

#include "platform/cryptoapi.h"

// When the key's own provider cannot sign hashes of `algorithm` (Windows' classic RSA
// providers, where a PKCS #12 import puts keys by default, have no SHA-2): the key's container
// opened in the provider that can, owned by the caller; 0 when the key's own provider serves.
HCRYPTPROV providerForHash(HCRYPTPROV keyProvider, ALG_ID algorithm);

class KeyPrompt;

// Before a certificate's key is acquired: whether the user allows its use. Where the key's
// provider asks for its PIN by itself (Windows), the prompt confirms the signature now; where
// the system's own key sources ask, each does so right before its key is used, and this is yes.
bool keyUseAllowed(KeyPrompt* prompt);
