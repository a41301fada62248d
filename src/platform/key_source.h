// Where a certificate's private key lives and how it signs. The key never leaves its source.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/cryptoapi.h"

class KeyPrompt;

class KeySource {
 public:
  virtual ~KeySource() = default;

  // Signs a SHA-1 digest (RSA, PKCS #1 v1.5), most significant byte first, unlocking the
  // key through `prompt` if it needs a secret. Returns 0, or the error GetLastError reports.
  virtual DWORD signSha1Digest(const unsigned char* digest, std::size_t digestLength, KeyPrompt* prompt,
                               std::vector<BYTE>& signature) = 0;
};
