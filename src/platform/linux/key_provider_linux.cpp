#include "platform/key_provider.h"

// The stand-in's providers hash with every algorithm the system signs with.
HCRYPTPROV providerForHash(HCRYPTPROV, ALG_ID) { return 0; }

bool keyUseAllowed(KeyPrompt*) { return true; }
