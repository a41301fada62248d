// The texts the system shows and writes for a certificate.
#pragma once

#include <string>

#include "platform/certificate_names.h"
#include "platform/cryptoapi.h"

// The serial number as upper-case hex digits, most significant byte first.
std::string serialText(PCCERT_CONTEXT certificate);

// "-----BEGIN CERTIFICATE-----\n", the Base64 lines of the DER bytes, "\n-----END CERTIFICATE-----\n".
std::string certificatePemText(PCCERT_CONTEXT certificate);
