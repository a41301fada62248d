// The texts the system shows and writes for a certificate.
#pragma once

#include <string>

#include "platform/cryptoapi.h"

// The issuer's name in X.500 string form, as long as it is.
std::string issuerNameText(PCCERT_CONTEXT certificate);

// The subject's or, with CERT_NAME_ISSUER_FLAG, the issuer's simple display name.
std::string displayName(PCCERT_CONTEXT certificate, DWORD flags);

// The serial number as upper-case hex digits, most significant byte first.
std::string serialText(PCCERT_CONTEXT certificate);

// "-----BEGIN CERTIFICATE-----\n", the Base64 lines of the DER bytes, "\n-----END CERTIFICATE-----\n".
std::string certificatePemText(PCCERT_CONTEXT certificate);
