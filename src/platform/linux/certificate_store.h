// The user's personal certificate store "MY" on disk.
//
// One directory: $OVREL_SIGN_STORE when set, else $XDG_DATA_HOME/ovrel-sign/MY, else
// ~/.local/share/ovrel-sign/MY. Certificates are files ending in .crt, .pem, .cer or .der
// (PEM or DER, one certificate each); private keys end in .key (PKCS #8 or traditional, PEM
// or DER, plain or encrypted). Certificates are listed in file-name order; ovrel-store names
// the files it imports with a rising number, so that order is import order. The key of
// NAME.crt is NAME.key, or else any plain key file whose public key matches.
//
// The certificates of the user's smart cards and tokens (the PKCS #11 modules that p11-kit
// lists) follow those of the directory; the key of such a certificate is the key object on
// the same token with the same CKA_ID.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/linux/certificate_record.h"
#include "platform/linux/token_modules.h"

class CertificateStore {
 public:
  static std::filesystem::path userStoreDirectory();

  // Null when the directory exists but cannot be read; a missing directory is an empty store.
  static std::unique_ptr<CertificateStore> open(const std::filesystem::path& directory);

  // Every certificate, the tokens' included.
  const std::vector<std::unique_ptr<CertificateRecord>>& records();

  // The certificate after `previous` (null: the first), null after the last. The tokens' are
  // read only once the directory's are passed: signing with a certificate of the directory
  // loads no token module (on a desktop one of them, the keyring's, starts threads of its own,
  // and ends the process when it cannot).
  const CertificateRecord* recordAfter(const CERT_CONTEXT* previous);

  static bool isCertificateFile(const std::filesystem::path& file);
  static bool isKeyFile(const std::filesystem::path& file);

  // The DER bytes of the one certificate a PEM or DER file holds; empty when it holds none.
  static std::vector<BYTE> certificateDerOf(const std::vector<unsigned char>& fileData);

 private:
  explicit CertificateStore(std::filesystem::path directory) : directory(std::move(directory)) {}
  void add(std::unique_ptr<CertificateRecord> record, const std::filesystem::path& file);
  void addTokenCertificatesOnce();
  std::unique_ptr<KeySource> findKey(const CertificateRecord& record, const std::filesystem::path& file) const;

  std::filesystem::path directory;
  std::vector<std::unique_ptr<CertificateRecord>> certificates;
  std::shared_ptr<TokenModules> tokens;
  bool tokensRead = false;
};
