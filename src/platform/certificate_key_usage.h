// What a certificate's key may be used for, as its key usage extension says (RFC 5280, 4.2.1.3).
#pragma once

#include "platform/cryptoapi.h"

// Whether the certificate's key may make signatures: its key usage extension names
// digitalSignature or nonRepudiation; without the extension the key is unrestricted.
// Validators refuse a signature by a key whose usage forbids it.
bool keyUsageAllowsSignatures(PCCERT_CONTEXT certificate);
