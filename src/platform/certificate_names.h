// A certificate's names as UTF-8, whatever the system's 8-bit code page: Windows writes them
// through its wide-character functions, the stand-in in UTF-8 already.
#pragma once

#include <string>

#include "platform/cryptoapi.h"

// The issuer's name in X.500 string form, as long as it is.
std::string issuerNameText(PCCERT_CONTEXT certificate);

// The subject's or, with CERT_NAME_ISSUER_FLAG, the issuer's simple display name.
std::string displayName(PCCERT_CONTEXT certificate, DWORD flags);
