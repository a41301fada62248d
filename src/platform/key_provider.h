// The same key in a provider that can hash what a signature needs.
#pragma once

#include "platform/cryptoapi.h"

// When the key's own provider cannot sign hashes of `algorithm` (Windows' classic RSA
// providers, where a PKCS #12 import puts keys by default, have no SHA-2): the key's container
// opened in the provider that can, owned by the caller; 0 when the key's own provider serves.
HCRYPTPROV providerForHash(HCRYPTPROV keyProvider, ALG_ID algorithm);
