// What a signature is made with: the kind of key and the hash it signs.
#pragma once

#include "platform/cryptoapi.h"

enum class KeyKind { Rsa, Ec };

struct SignatureAlgorithm {
  KeyKind key;
  ALG_ID hash;  // CALG_SHA1, CALG_SHA_256, CALG_SHA_384 or CALG_SHA_512
};

inline constexpr SignatureAlgorithm kRsaSha1{KeyKind::Rsa, CALG_SHA1};
