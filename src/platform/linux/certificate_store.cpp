/*
 * Builds the user's certificate store from a directory. At open, every certificate file (PEM or
 * DER, by extension) becomes a CertificateRecord. Certificates on tokens are added only the first
 * time enumeration runs past the file certificates or records() is called. Each record's findKey
 * closure locates its private key when a signature needs it: the key from the token, the .key file
 * with the certificate's name, or another plain .key file whose key matches.
 */
#include "platform/linux/certificate_store.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "platform/linux/file_key_source.h"
#include "platform/linux/name_text.h"
#include "platform/linux/store_cache.h"
#include "platform/linux/token_key_source.h"

namespace fs = std::filesystem;

namespace {

// The comparison is exact and case-sensitive, so "cert.CRT" is not a certificate file.
bool hasExtension(const fs::path& file, std::initializer_list<const char*> extensions) {
  const std::string extension = file.extension().string();
  return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return extension == e; });
}

using DirectoryPtr = std::unique_ptr<DIR, int (*)(DIR*)>;

// Read with the system's calls: libstdc++'s directory_iterator ends the process when it runs
// out of memory in its non-throwing form.
std::vector<fs::path> regularFilesInNameOrder(const fs::path& directory, std::error_code& error) {
  std::vector<fs::path> files;
  DirectoryPtr listing(opendir(directory.c_str()), closedir);
  if (!listing) {
    error.assign(errno, std::generic_category());
    return files;
  }
  // "." and ".." fail S_ISREG. stat follows symbolic links, so a link to a regular file is
  // included.
  while (const dirent* entry = readdir(listing.get())) {
    fs::path file = directory / entry->d_name;
    struct stat status {};
    if (stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode)) files.push_back(std::move(file));
  }
  // Sorting makes the enumeration order the same on every run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// The order is: OVREL_SIGN_STORE as given, then $XDG_DATA_HOME/ovrel-sign/MY, then
// $HOME/.local/share/ovrel-sign/MY, with "." standing in when HOME is unset. Empty variables are
// skipped.
fs::path CertificateStore::userStoreDirectory() {
  if (const char* store = std::getenv("OVREL_SIGN_STORE"); store != nullptr && *store != '\0') return store;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    return fs::path(data) / "ovrel-sign" / "MY";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : ".") / ".local" / "share" / "ovrel-sign" / "MY";
}

bool CertificateStore::isCertificateFile(const fs::path& file) {
  return hasExtension(file, {".crt", ".pem", ".cer", ".der"});
}

bool CertificateStore::isKeyFile(const fs::path& file) { return hasExtension(file, {".key"}); }

std::vector<BYTE> CertificateStore::certificateDerOf(const std::vector<unsigned char>& fileData) {
  // BIO_new_mem_buf takes an int length, so larger files are refused.
  if (fileData.empty() || fileData.size() > 0x7FFFFFFF) return {};
  BioPtr bio(BIO_new_mem_buf(fileData.data(), static_cast<int>(fileData.size())));
  X509Ptr pem(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  // A DER file makes the PEM read fail and leave an error in OpenSSL's queue, which must not show
  // up in later calls.
  ERR_clear_error();
  if (!pem) return fileData;  // DER, checked by whoever parses it
  return certificateDer(pem.get());
}

// A directory that does not exist gives an empty store; failing to check or list it gives null.
std::unique_ptr<CertificateStore> CertificateStore::open(const fs::path& directory) {
  std::unique_ptr<CertificateStore> store(new CertificateStore(directory));
  std::error_code error;
  if (fs::exists(directory, error)) {
    const std::vector<fs::path> files = regularFilesInNameOrder(directory, error);
    if (error) return nullptr;
    for (const fs::path& file : files) {
      if (!isCertificateFile(file)) continue;
      // The cache is keyed by file path, and the loader turns the file's contents into DER.
      const auto der = StoreCache::process().certificateFiles.get(file, [](std::vector<unsigned char> data) {
        return std::make_shared<const std::vector<BYTE>>(certificateDerOf(data));
      });
      if (!der) continue;
      // Files that do not parse as exactly one certificate are skipped without error.
      if (auto record = CertificateRecord::fromDer(der->data(), der->size())) store->add(std::move(record), file);
    }
  } else if (error) {
    return nullptr;
  }
  return store;
}

const std::vector<std::unique_ptr<CertificateRecord>>& CertificateStore::records() {
  addTokenCertificatesOnce();
  return certificates;
}

const CertificateRecord* CertificateStore::recordAfter(const CERT_CONTEXT* previous) {
  std::size_t next = 0;
  if (previous != nullptr) {
    const auto found = std::find_if(certificates.begin(), certificates.end(),
                                    [previous](const auto& record) { return record.get() == previous; });
    if (found == certificates.end()) return nullptr;
    next = static_cast<std::size_t>(found - certificates.begin()) + 1;
  }
  // Token modules are loaded only when enumeration reaches the end of the file certificates. A
  // caller that stops at a file certificate never loads them.
  if (next == certificates.size()) addTokenCertificatesOnce();
  return next < certificates.size() ? certificates[next].get() : nullptr;
}

void CertificateStore::addTokenCertificatesOnce() {
  if (tokensRead) return;
  tokensRead = true;
  tokens = StoreCache::process().tokenModules();
  if (!tokens) return;
  for (TokenCertificate& onToken : tokenCertificates(*tokens)) {
    auto record = CertificateRecord::fromDer(onToken.der.data(), onToken.der.size());
    if (!record) continue;
    record->hCertStore = this;
    // For example, subject "Alice" on a token labelled "Card" gives "Alice (Card)".
    const std::string label = simpleDisplayName(X509_get_subject_name(record->certificate.get())) + " (" +
                              onToken.tokenLabel + ")";
    const std::size_t signatureBytes = signatureSizeOf(X509_get0_pubkey(record->certificate.get()));
    // The closure keeps its own copy of the modules handle along with the token certificate, so it
    // can find the key later.
    record->findKey = [modules = tokens, certificate = std::move(onToken), label, signatureBytes] {
      return std::unique_ptr<KeySource>(TokenKeySource::find(modules, certificate, label, signatureBytes));
    };
    certificates.push_back(std::move(record));
  }
}

void CertificateStore::add(std::unique_ptr<CertificateRecord> record, const fs::path& file) {
  record->hCertStore = this;
  record->file = file;
  // The closure captures the store's `this` and the record's address, so it may run only while the
  // store lives. It reads the record's file at call time.
  record->findKey = [this, certificate = record.get()] { return findKey(*certificate, certificate->file); };
  certificates.push_back(std::move(record));
}

// Tries the .key file with the certificate's name first, whether plain or encrypted. Then it tries
// other .key files in name order, taking the first plain key equal to the certificate's public
// key.
std::unique_ptr<KeySource> CertificateStore::findKey(const CertificateRecord& record, const fs::path& file) const {
  EVP_PKEY* publicKey = X509_get0_pubkey(record.certificate.get());
  const std::string label = simpleDisplayName(X509_get_subject_name(record.certificate.get()));
  fs::path paired = file;
  paired.replace_extension(".key");
  if (auto source = FileKeySource::open(paired, publicKey, label)) return source;

  std::error_code error;
  for (const fs::path& candidate : regularFilesInNameOrder(directory, error)) {
    // The paired file was already tried, and only .key files are considered.
    if (candidate == paired || !isKeyFile(candidate)) continue;
    // Only a plain key shows whether it matches; an encrypted one needs its certificate's name.
    const auto keyFile = StoreCache::process().keyFiles.get(candidate, &KeyFile::read);
    if (keyFile && keyFile->plainKey && EVP_PKEY_eq(keyFile->plainKey.get(), publicKey) == 1) {
      return FileKeySource::fromFile(keyFile, publicKey, label);
    }
  }
  return nullptr;
}
