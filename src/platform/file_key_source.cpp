/*
 * Signs SHA-1 digests with an RSA key read from a private key file, checked against the
 * certificate's public key. A plain key is decoded when the source is opened. An encrypted key
 * stays undecoded until the first signature, when unlock asks for its password through the prompt.
 */
#include "platform/file_key_source.h"

#include <openssl/err.h>
#include <openssl/rsa.h>

#include "platform/key_prompt.h"
#include "platform/private_key_file.h"
#include "platform/store_file.h"

namespace {
// Three tries, after which unlock gives up with SCARD_W_WRONG_CHV.
constexpr int kPasswordTries = 3;
}

// Signing takes two calls. The first has a null output and only reports the maximum length; the
// second signs, and the vector is trimmed to the length actually written. Any non-RSA key is
// refused as NTE_BAD_ALGID. OpenSSL's error queue is cleared on failure so stale errors do not
// show up in later calls.
DWORD signSha1WithKey(EVP_PKEY* key, const unsigned char* digest, std::size_t digestLength,
                      std::vector<BYTE>& signature) {
  if (EVP_PKEY_is_a(key, "RSA") != 1) return NTE_BAD_ALGID;
  EvpPkeyCtxPtr context(EVP_PKEY_CTX_new(key, nullptr));
  std::size_t length = 0;
  const bool ok = context && EVP_PKEY_sign_init(context.get()) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
                  EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha1()) == 1 &&
                  EVP_PKEY_sign(context.get(), nullptr, &length, digest, digestLength) == 1;
  if (!ok) {
    ERR_clear_error();
    return NTE_FAIL;
  }
  signature.resize(length);
  if (EVP_PKEY_sign(context.get(), signature.data(), &length, digest, digestLength) != 1) {
    ERR_clear_error();
    return NTE_FAIL;
  }
  signature.resize(length);
  return 0;
}

// The certificate's key is borrowed from the caller, so the source takes its own reference before
// the owning pointer holds it.
FileKeySource::FileKeySource(std::vector<unsigned char> data, EVP_PKEY* certificateKey, std::string label)
    : data(std::move(data)), label(std::move(label)) {
  EVP_PKEY_up_ref(certificateKey);
  this->certificateKey.reset(certificateKey);
}

std::unique_ptr<FileKeySource> FileKeySource::open(const std::filesystem::path& file, EVP_PKEY* certificateKey,
                                                   std::string label) {
  std::vector<unsigned char> data;
  if (certificateKey == nullptr || !readStoreFile(file, data)) return nullptr;
  std::unique_ptr<FileKeySource> source(new FileKeySource(std::move(data), certificateKey, std::move(label)));
  // The first decode has no password. NeedsPassword keeps the source with an empty key for unlock
  // to fill in later. A plain key is kept only when it equals the certificate's key.
  switch (decodePrivateKey(source->data, nullptr, source->key)) {
    case KeyDecoding::NeedsPassword:
      return source;
    case KeyDecoding::Decoded:
      if (EVP_PKEY_eq(source->key.get(), certificateKey) == 1) return source;
      return nullptr;
    case KeyDecoding::WrongPasswordOrNotAKey:
      return nullptr;
  }
  return nullptr;
}

DWORD FileKeySource::unlock(KeyPrompt* prompt) {
  // A key already decoded signs without asking again.
  if (key) return 0;
  if (prompt == nullptr) return NTE_FAIL;
  SecretBuffer password;
  for (int attempt = 1; attempt <= kPasswordTries; ++attempt) {
    // The request carries the label, whether this is a retry, and how many tries remain: 3 on the
    // first attempt, 1 on the third.
    const KeyPromptRequest request{label, false, attempt > 1, kPasswordTries - attempt + 1};
    if (prompt->askSecret(request, password) == KeyPrompt::Answer::Cancelled) {
      return SCARD_W_CANCELLED_BY_USER;
    }
    EvpPkeyPtr candidate;
    if (decodePrivateKey(data, &password, candidate) == KeyDecoding::Decoded) {
      // A password that decodes the file settles which key it holds, so a mismatch ends at once
      // instead of asking again.
      if (EVP_PKEY_eq(candidate.get(), certificateKey.get()) != 1) return NTE_FAIL;
      key = std::move(candidate);
      return 0;
    }
  }
  return SCARD_W_WRONG_CHV;
}

DWORD FileKeySource::signSha1Digest(const unsigned char* digest, std::size_t digestLength, KeyPrompt* prompt,
                                    std::vector<BYTE>& signature) {
  if (const DWORD error = unlock(prompt); error != 0) return error;
  return signSha1WithKey(key.get(), digest, digestLength, signature);
}
