// What a certificate says of its use beside its names: whether it is within its validity
// period now, and the statements of a qualified certificate (RFC 3739, EN 319 412-5).
#pragma once

#include <vector>

#include "platform/cryptoapi.h"

enum class CertificateValidity { Current, Expired, NotYetValid };

CertificateValidity validityNow(PCCERT_CONTEXT certificate);

// The DER of the certificate's qcStatements extension value (a SEQUENCE OF QCStatement);
// empty without the extension.
std::vector<BYTE> qcStatementsOf(PCCERT_CONTEXT certificate);
