// SignedInfo's canonicalization and the signature value over it.
#pragma once

#include <openssl/x509.h>

#include "checks.h"
#include "method_hash.h"
#include "signed_document.h"

// The canonicalization is one a signature of its kind may name (Canonical XML 1.0 for RSA-SHA1;
// 1.0, 1.1 or exclusive, with or without comments, for the baseline), and the SignatureValue
// verifies with the certificate's key over SignedInfo as libxml2 canonicalizes it with that
// method, prefix list included: a computation of its own beside the verifiers'.
void checkSignatureValue(const SignedDocument& document, X509* certificate, const MethodHash& method, bool baseline,
                         Checks& checks);
