// PKCS #11 result values by their names, for the support log.
#pragma once

#include <p11-kit/pkcs11.h>

#include <string>

// "CKR_PIN_INCORRECT", or "CKR 0x…" for a value without a name here.
std::string pkcs11ResultName(CK_RV result);

// Notes "`call`: NAME" for a result other than CKR_OK; gives the result back.
CK_RV notedPkcs11Result(const char* call, CK_RV result);
