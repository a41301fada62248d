// The hash algorithms a key signs with: their CryptoAPI identifiers, OpenSSL's and the newer
// key interface's names for them, and the DER prefix of the DigestInfo that an RSA PKCS #1 v1.5 signature wraps the
// digest in.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/cryptoapi.h"

struct HashAlgorithm {
  ALG_ID id;
  const char* opensslName;
  const wchar_t* cngName;
  std::size_t digestLength;
  std::basic_string_view<BYTE> digestInfoPrefix;
};

// Null for an identifier that is not SHA-1, SHA-256, SHA-384 or SHA-512.
const HashAlgorithm* hashAlgorithm(ALG_ID id);
