// A private key in a file of the user's store, unlocked with its password at signing time.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/key_source.h"
#include "platform/linux/openssl_handles.h"
#include "platform/linux/store_cache.h"

class FileKeySource : public KeySource {
 public:
  // Null when the file cannot be read, holds no key, or holds a plain key that does not
  // belong to `certificateKey`. An encrypted key is taken as the pair of its certificate and
  // checked once it is unlocked.
  static std::unique_ptr<FileKeySource> open(const std::filesystem::path& file, EVP_PKEY* certificateKey,
                                             std::string label);
  // The same for a key file already read.
  static std::unique_ptr<FileKeySource> fromFile(std::shared_ptr<const KeyFile> file, EVP_PKEY* certificateKey,
                                                 std::string label);

  DWORD signDigest(const HashAlgorithm& hash, const unsigned char* digest, std::size_t digestLength,
                   KeyPrompt* prompt, std::vector<BYTE>& signature) override;

 private:
  FileKeySource(std::shared_ptr<const KeyFile> file, EVP_PKEY* certificateKey, std::string label);
  DWORD unlock(KeyPrompt* prompt);

  std::shared_ptr<const KeyFile> file;
  EvpPkeyPtr certificateKey;
  std::string label;
  EvpPkeyPtr key;  // set once the key is readable
};

// RSA PKCS #1 v1.5 or ECDSA (r and s of the order's length) over a digest made with `hash`;
// 0 or the error to report.
DWORD signDigestWithKey(EVP_PKEY* key, const HashAlgorithm& hash, const unsigned char* digest,
                        std::size_t digestLength, std::vector<BYTE>& signature);
