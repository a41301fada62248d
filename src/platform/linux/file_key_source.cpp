/*
 * Signs digests with a private key held in a file of the user's store. fromFile accepts a plain
 * key only when it equals the certificate's public key, and takes an encrypted key unread.
 * signDigest then unlocks the key through KeyPrompt, with up to three password tries, and passes
 * it to signDigestWithKey. That function signs RSA with PKCS #1 v1.5 padding and turns OpenSSL's
 * DER ECDSA signature into fixed-length r and s. Key files come from the process-wide StoreCache.
 */
#include "platform/linux/file_key_source.h"

#include <openssl/err.h>
#include <openssl/rsa.h>

#include "platform/linux/key_prompt.h"
#include "platform/linux/private_key_file.h"

namespace {
constexpr int kPasswordTries = 3;
}

namespace {

// OpenSSL's signature over `digest`, in its own encoding (DER for ECDSA).
DWORD signWithOpenSsl(EVP_PKEY* key, const HashAlgorithm& hash, bool rsa, const unsigned char* digest,
                      std::size_t digestLength, std::vector<BYTE>& signature) {
  // EVP_PKEY_sign runs twice. The first call, with a null buffer, gives the maximum length; the
  // second writes the signature and sets the actual length, which for DER ECDSA can be shorter.
  EvpPkeyCtxPtr context(EVP_PKEY_CTX_new(key, nullptr));
  const EVP_MD* md = EVP_get_digestbyname(hash.opensslName);
  std::size_t length = 0;
  const bool ok = context && md != nullptr && EVP_PKEY_sign_init(context.get()) == 1 &&
                  (!rsa || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1) &&
                  EVP_PKEY_CTX_set_signature_md(context.get(), md) == 1 &&
                  EVP_PKEY_sign(context.get(), nullptr, &length, digest, digestLength) == 1;
  if (!ok) {
    // The error queue is emptied so this failure does not linger for later OpenSSL calls.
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

// An ECDSA signature in DER as r and s of `half` bytes each.
bool toFixedLength(std::vector<BYTE>& signature, std::size_t half) {
  // With half 32, an r of 31 bytes gets one leading zero, so the result is 64 bytes. BN_bn2binpad
  // fails when r or s needs more than half bytes.
  const unsigned char* in = signature.data();
  EcdsaSigPtr parsed(d2i_ECDSA_SIG(nullptr, &in, static_cast<long>(signature.size())));
  if (!parsed) return false;
  const BIGNUM* r = nullptr;
  const BIGNUM* s = nullptr;
  ECDSA_SIG_get0(parsed.get(), &r, &s);
  std::vector<BYTE> fixed(2 * half);
  if (BN_bn2binpad(r, fixed.data(), static_cast<int>(half)) < 0 ||
      BN_bn2binpad(s, fixed.data() + half, static_cast<int>(half)) < 0) {
    return false;
  }
  signature = std::move(fixed);
  return true;
}

}  // namespace

DWORD signDigestWithKey(EVP_PKEY* key, const HashAlgorithm& hash, const unsigned char* digest,
                        std::size_t digestLength, std::vector<BYTE>& signature) {
  // A key that is neither RSA nor EC gives NTE_BAD_ALGID.
  if (EVP_PKEY_is_a(key, "RSA") == 1) return signWithOpenSsl(key, hash, true, digest, digestLength, signature);
  if (EVP_PKEY_is_a(key, "EC") != 1) return NTE_BAD_ALGID;
  if (const DWORD error = signWithOpenSsl(key, hash, false, digest, digestLength, signature); error != 0) {
    return error;
  }
  // The key's bits rounded up to bytes: 384 bits gives 48.
  const std::size_t half = (static_cast<std::size_t>(EVP_PKEY_get_bits(key)) + 7) / 8;
  return toFixedLength(signature, half) ? 0 : NTE_FAIL;
}

FileKeySource::FileKeySource(std::shared_ptr<const KeyFile> file, EVP_PKEY* certificateKey, std::string label)
    : file(std::move(file)), label(std::move(label)) {
  // The source takes a reference of its own, so the caller keeps its reference.
  EVP_PKEY_up_ref(certificateKey);
  this->certificateKey.reset(certificateKey);
}

std::unique_ptr<FileKeySource> FileKeySource::open(const std::filesystem::path& path, EVP_PKEY* certificateKey,
                                                   std::string label) {
  std::shared_ptr<const KeyFile> file = StoreCache::process().keyFiles.get(path, &KeyFile::read);
  return file ? fromFile(std::move(file), certificateKey, std::move(label)) : nullptr;
}

std::unique_ptr<FileKeySource> FileKeySource::fromFile(std::shared_ptr<const KeyFile> file, EVP_PKEY* certificateKey,
                                                       std::string label) {
  // Without a certificate key, no source is made.
  if (certificateKey == nullptr) return nullptr;
  switch (file->decoding) {
    case KeyDecoding::NeedsPassword:
      // Taken unchecked; the match is tested in unlock once the password decodes the key.
      return std::unique_ptr<FileKeySource>(new FileKeySource(std::move(file), certificateKey, std::move(label)));
    case KeyDecoding::Decoded: {
      if (EVP_PKEY_eq(file->plainKey.get(), certificateKey) != 1) return nullptr;
      std::unique_ptr<FileKeySource> source(new FileKeySource(file, certificateKey, std::move(label)));
      // A separate reference, since the shared KeyFile keeps its own plainKey.
      EVP_PKEY_up_ref(file->plainKey.get());
      source->key.reset(file->plainKey.get());
      return source;
    }
    case KeyDecoding::WrongPasswordOrNotAKey:
      return nullptr;
  }
  return nullptr;
}

DWORD FileKeySource::unlock(KeyPrompt* prompt) {
  // A key that is already readable (a plain key, or one unlocked earlier) needs no prompt, so one
  // password serves every later signature of this source.
  if (key) return 0;
  if (prompt == nullptr) return NTE_FAIL;
  SecretBuffer password;
  for (int attempt = 1; attempt <= kPasswordTries; ++attempt) {
    // A file has no tries to run out of: the count is a card's, and the prompt shows none.
    const KeyPromptRequest request{label, false, attempt > 1, -1};
    // Cancelling stops at once, with no further tries.
    if (prompt->askSecret(request, password) == KeyPrompt::Answer::Cancelled) {
      return SCARD_W_CANCELLED_BY_USER;
    }
    EvpPkeyPtr candidate;
    // A failed decode counts as a wrong password and asks again with retry set. After three
    // failures, SCARD_W_WRONG_CHV is returned.
    if (decodePrivateKey(file->data, &password, candidate) == KeyDecoding::Decoded) {
      // A key that decodes but does not match the certificate ends the tries at once.
      if (EVP_PKEY_eq(candidate.get(), certificateKey.get()) != 1) return NTE_FAIL;
      key = std::move(candidate);
      return 0;
    }
  }
  return SCARD_W_WRONG_CHV;
}

DWORD FileKeySource::signDigest(const HashAlgorithm& hash, const unsigned char* digest, std::size_t digestLength,
                                KeyPrompt* prompt, std::vector<BYTE>& signature) {
  // Read before unlock. A key readable beforehand asks allowsKeyUse, while one just unlocked by a
  // typed password counts as consent. With no prompt, a readable key signs without asking.
  const bool asksNothing = static_cast<bool>(key);
  if (asksNothing && prompt != nullptr && !prompt->allowsKeyUse(label)) return SCARD_W_CANCELLED_BY_USER;
  if (const DWORD error = unlock(prompt); error != 0) return error;
  return signDigestWithKey(key.get(), hash, digest, digestLength, signature);
}
