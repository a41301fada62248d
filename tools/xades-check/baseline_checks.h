// What strict validators check of a signature beyond its values.
#pragma once

#include <openssl/x509.h>

#include "checks.h"
#include "method_hash.h"
#include "signed_document.h"

// Every signature: a SigningTime in UTC, and the first certificate in KeyInfo the one the
// signing certificate's digest names.
void checkSignerDescription(const SignedDocument& document, const MethodHash& method, Checks& checks);

// SHA-2 and ECDSA signatures, the XAdES baseline: one X509Data; one DataObjectFormat with a
// MimeType per data reference, agreeing with the referenced Object's own; no SHA-1 or MD5
// digest; every Id an NCName.
void checkBaselineRules(const SignedDocument& document, Checks& checks);
