// PKCS #12 files as other systems export them, read as the store tool imports them.
#pragma once

#include <vector>

#include "platform/linux/openssl_handles.h"
#include "platform/linux/secret_buffer.h"

// The file's structure; null when the bytes are not PKCS #12.
Pkcs12Ptr pkcs12Of(const std::vector<unsigned char>& data);

// The personal certificate and its key, read with `password`; CA certificates are left out.
// Files encrypted with RC2 or 3DES (with a SHA-1 MAC) are read through OpenSSL's legacy
// provider, which `usedLegacy` then says. False for a wrong password or a damaged file.
bool openPkcs12(PKCS12* pkcs12, const SecretBuffer& password, EvpPkeyPtr& key, X509Ptr& certificate, bool& usedLegacy);
