// Reading private keys from their file forms: PKCS #8 (or traditional) in PEM or DER, plain or
// encrypted with a password.
#pragma once

#include <vector>

#include "platform/linux/openssl_handles.h"
#include "platform/linux/secret_buffer.h"

enum class KeyDecoding { Decoded, NeedsPassword, WrongPasswordOrNotAKey };

// Decodes `data` with `password` (null: no password to offer). An encrypted key without a
// password gives NeedsPassword and no key.
KeyDecoding decodePrivateKey(const std::vector<unsigned char>& data, const SecretBuffer* password, EvpPkeyPtr& key);
