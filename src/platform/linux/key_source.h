// Where a certificate's private key lives and how it signs. The key never leaves its source.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/linux/cryptoapi.h"
#include "platform/hash_algorithms.h"

#include <openssl/types.h>

class KeyPrompt;

// The size of a signature by `key`'s private half as the system writes it (ECDSA as r and s of
// the order's length each); 0 when unknown.
std::size_t signatureSizeOf(EVP_PKEY* key);

class KeySource {
 public:
  virtual ~KeySource() = default;

  // Signs a digest made with `hash`, most significant byte first, unlocking the key through
  // `prompt` if it needs a secret: an RSA key with PKCS #1 v1.5 over the digest's DigestInfo,
  // an EC key with ECDSA as r and s of the order's length each. Returns 0, or the error
  // GetLastError reports.
  virtual DWORD signDigest(const HashAlgorithm& hash, const unsigned char* digest, std::size_t digestLength,
                           KeyPrompt* prompt, std::vector<BYTE>& signature) = 0;
};
