#include "platform/linux/certificate_store.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/linux/file_key_source.h"
#include "platform/linux/name_text.h"
#include "platform/linux/store_cache.h"
#include "platform/linux/token_key_source.h"

namespace fs = std::filesystem;

namespace {

bool hasExtension(const fs::path& file, std::initializer_list<const char*> extensions) {
  const std::string extension = file.extension().string();
  return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return extension == e; });
}

std::vector<fs::path> regularFilesInNameOrder(const fs::path& directory, std::error_code& error) {
  std::vector<fs::path> files;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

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
  if (fileData.empty() || fileData.size() > 0x7FFFFFFF) return {};
  BioPtr bio(BIO_new_mem_buf(fileData.data(), static_cast<int>(fileData.size())));
  X509Ptr pem(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  ERR_clear_error();
  if (!pem) return fileData;  // DER, checked by whoever parses it
  return certificateDer(pem.get());
}

std::unique_ptr<CertificateStore> CertificateStore::open(const fs::path& directory) {
  std::unique_ptr<CertificateStore> store(new CertificateStore(directory));
  std::error_code error;
  if (fs::exists(directory, error)) {
    const std::vector<fs::path> files = regularFilesInNameOrder(directory, error);
    if (error) return nullptr;
    for (const fs::path& file : files) {
      if (!isCertificateFile(file)) continue;
      const auto der = StoreCache::process().certificateFiles.get(file, [](std::vector<unsigned char> data) {
        return std::make_shared<const std::vector<BYTE>>(certificateDerOf(data));
      });
      if (!der) continue;
      if (auto record = CertificateRecord::fromDer(der->data(), der->size())) store->add(std::move(record), file);
    }
  } else if (error) {
    return nullptr;
  }
  store->addTokenCertificates();
  return store;
}

void CertificateStore::addTokenCertificates() {
  tokens = StoreCache::process().tokenModules();
  if (!tokens) return;
  for (TokenCertificate& onToken : tokenCertificates(*tokens)) {
    auto record = CertificateRecord::fromDer(onToken.der.data(), onToken.der.size());
    if (!record) continue;
    record->hCertStore = this;
    const std::string label = simpleDisplayName(X509_get_subject_name(record->certificate.get())) + " (" +
                              onToken.tokenLabel + ")";
    const std::size_t signatureBytes = signatureSizeOf(X509_get0_pubkey(record->certificate.get()));
    record->findKey = [modules = tokens, certificate = std::move(onToken), label, signatureBytes] {
      return std::unique_ptr<KeySource>(TokenKeySource::find(modules, certificate, label, signatureBytes));
    };
    certificates.push_back(std::move(record));
  }
}

void CertificateStore::add(std::unique_ptr<CertificateRecord> record, const fs::path& file) {
  record->hCertStore = this;
  record->file = file;
  record->findKey = [this, certificate = record.get()] { return findKey(*certificate, certificate->file); };
  certificates.push_back(std::move(record));
}

std::unique_ptr<KeySource> CertificateStore::findKey(const CertificateRecord& record, const fs::path& file) const {
  EVP_PKEY* publicKey = X509_get0_pubkey(record.certificate.get());
  const std::string label = simpleDisplayName(X509_get_subject_name(record.certificate.get()));
  fs::path paired = file;
  paired.replace_extension(".key");
  if (auto source = FileKeySource::open(paired, publicKey, label)) return source;

  std::error_code error;
  for (const fs::path& candidate : regularFilesInNameOrder(directory, error)) {
    if (candidate == paired || !isKeyFile(candidate)) continue;
    // Only a plain key shows whether it matches; an encrypted one needs its certificate's name.
    const auto keyFile = StoreCache::process().keyFiles.get(candidate, &KeyFile::read);
    if (keyFile && keyFile->plainKey && EVP_PKEY_eq(keyFile->plainKey.get(), publicKey) == 1) {
      return FileKeySource::fromFile(keyFile, publicKey, label);
    }
  }
  return nullptr;
}
