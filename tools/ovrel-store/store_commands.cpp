#include "store_commands.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "certs/certificate_texts.h"
#include "password_input.h"
#include "platform/certificate_store.h"
#include "platform/file_key_source.h"
#include "platform/private_key_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFailure = 1;

int failure(const std::string& message) {
  std::fprintf(stderr, "ovrel-store: %s\n", message.c_str());
  return kFailure;
}

// A short file-name form of the subject, so a person can tell the files apart.
std::string slugOf(const std::string& name) {
  std::string slug;
  for (char c : name) {
    if (slug.size() == 40) break;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    slug += plain ? c : '_';
  }
  return slug.empty() ? "certificate" : slug;
}

// The next import number: one above the highest the store's files carry.
int nextImportNumber(const fs::path& directory) {
  int highest = 0;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && name[4] == '-' && name.find_first_not_of("0123456789") == 4) {
      highest = std::max(highest, std::stoi(name.substr(0, 4)));
    }
  }
  return highest + 1;
}

// Writes through a temporary file and a rename, so a failure leaves no half-written file.
bool writeWhole(const fs::path& file, const std::string& content, fs::perms permissions) {
  const fs::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(content.data(), static_cast<std::streamsize>(content.size())) || !out.flush()) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::permissions(temporary, permissions, error);
  fs::rename(temporary, file, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

std::string pemOfKey(EVP_PKEY* key, const SecretBuffer* password) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  const EVP_CIPHER* cipher = password != nullptr ? EVP_aes_256_cbc() : nullptr;
  const bool ok = bio && PEM_write_bio_PKCS8PrivateKey(bio.get(), key, cipher, password ? password->data() : nullptr,
                                                       password ? static_cast<int>(password->size()) : 0, nullptr,
                                                       nullptr) == 1;
  if (!ok) return {};
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

bool alreadyStored(const fs::path& directory, const std::vector<BYTE>& der) {
  auto store = CertificateStore::open(directory);
  if (!store) return false;
  for (const auto& record : store->records()) {
    if (record->encoded == der) return true;
  }
  return false;
}

// Stores the certificate in the clear and the key as PKCS #8, encrypted when a password is given.
int storePair(const StoreOptions& options, const CertificateRecord& certificate, EVP_PKEY* key,
              const SecretBuffer* password) {
  if (alreadyStored(options.directory, certificate.encoded)) return failure("this certificate is already in the store");
  std::error_code error;
  fs::create_directories(options.directory, error);
  if (error) return failure("cannot create the store " + options.directory.string() + ": " + error.message());
  fs::permissions(options.directory, fs::perms::owner_all, error);

  char number[16];
  std::snprintf(number, sizeof number, "%04d", nextImportNumber(options.directory));
  const std::string stem = std::string(number) + "-" + slugOf(displayName(&certificate, 0));
  const std::string keyPem = pemOfKey(key, password);
  if (keyPem.empty()) return failure("cannot encode the private key");
  const std::string certificatePem = certificatePemText(&certificate);
  if (!writeWhole(options.directory / (stem + ".key"), keyPem, fs::perms::owner_read | fs::perms::owner_write)) {
    return failure("cannot write the key into " + options.directory.string());
  }
  if (!writeWhole(options.directory / (stem + ".crt"), certificatePem,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read)) {
    fs::remove(options.directory / (stem + ".key"), error);
    return failure("cannot write the certificate into " + options.directory.string());
  }
  std::printf("Imported %s as %s\n", displayName(&certificate, 0).c_str(), stem.c_str());
  return 0;
}

}  // namespace

int importCertificateAndKey(const StoreOptions& options, const fs::path& certificateFile, const fs::path& keyFile) {
  std::vector<unsigned char> certificateData;
  std::vector<unsigned char> keyData;
  if (!readFile(certificateFile, certificateData)) return failure("cannot read " + certificateFile.string());
  if (!readFile(keyFile, keyData)) return failure("cannot read " + keyFile.string());
  const std::vector<BYTE> der = CertificateStore::certificateDerOf(certificateData);
  auto certificate = CertificateRecord::fromDer(der.data(), der.size());
  if (!certificate) return failure(certificateFile.string() + " holds no X.509 certificate");

  EvpPkeyPtr key;
  SecretBuffer password;
  const SecretBuffer* keyPassword = nullptr;
  switch (decodePrivateKey(keyData, nullptr, key)) {
    case KeyDecoding::Decoded:
      break;
    case KeyDecoding::WrongPasswordOrNotAKey:
      return failure(keyFile.string() + " holds no private key");
    case KeyDecoding::NeedsPassword:
      if (!readPassword("Password of " + keyFile.string() + ": ", options.passwordFromStandardInput, password)) {
        return failure("no password given (use --password-stdin without a terminal)");
      }
      if (decodePrivateKey(keyData, &password, key) != KeyDecoding::Decoded) return failure("wrong password");
      keyPassword = &password;
      break;
  }
  if (EVP_PKEY_eq(key.get(), X509_get0_pubkey(certificate->certificate.get())) != 1) {
    return failure("the key does not belong to the certificate");
  }
  return storePair(options, *certificate, key.get(), keyPassword);
}

int importPkcs12(const StoreOptions& options, const fs::path& pkcs12File) {
  std::vector<unsigned char> data;
  if (!readFile(pkcs12File, data)) return failure("cannot read " + pkcs12File.string());
  const unsigned char* in = data.data();
  Pkcs12Ptr pkcs12(d2i_PKCS12(nullptr, &in, static_cast<long>(data.size())));
  if (!pkcs12) return failure(pkcs12File.string() + " is not a PKCS #12 file");
  SecretBuffer password;
  if (!readPassword("Password of " + pkcs12File.string() + ": ", options.passwordFromStandardInput, password)) {
    return failure("no password given (use --password-stdin without a terminal)");
  }
  EVP_PKEY* rawKey = nullptr;
  X509* rawCertificate = nullptr;
  STACK_OF(X509)* rawAuthorities = nullptr;
  const bool parsed = PKCS12_parse(pkcs12.get(), password.data(), &rawKey, &rawCertificate,
                                   &rawAuthorities) == 1;
  EvpPkeyPtr key(rawKey);
  X509Ptr certificate(rawCertificate);
  X509StackPtr authorities(rawAuthorities);  // CA certificates are not personal: left out
  ERR_clear_error();
  if (!parsed) return failure("wrong password, or the file is damaged");
  if (!key || !certificate) return failure(pkcs12File.string() + " holds no certificate with its key");

  const std::vector<BYTE> der = certificateDer(certificate.get());
  auto record = CertificateRecord::fromDer(der.data(), der.size());
  if (!record) return failure("cannot encode the certificate");
  return storePair(options, *record, key.get(), password.empty() ? nullptr : &password);
}

int listStore(const StoreOptions& options) {
  auto store = CertificateStore::open(options.directory);
  if (!store) return failure("cannot read the store " + options.directory.string());
  std::printf("%-3s  %-30s  %-30s  %s\n", "#", "Wystawiony dla:", "Wystawiony przez:", "Numer seryjny:");
  int number = 0;
  for (const auto& record : store->records()) {
    std::printf("%-3d  %-30s  %-30s  %s\n", ++number, displayName(record.get(), 0).c_str(),
                displayName(record.get(), CERT_NAME_ISSUER_FLAG).c_str(), serialText(record.get()).c_str());
  }
  if (number == 0) std::printf("(the store %s is empty)\n", options.directory.string().c_str());
  return 0;
}

int removeEntry(const StoreOptions& options, int number) {
  auto store = CertificateStore::open(options.directory);
  if (!store) return failure("cannot read the store " + options.directory.string());
  if (number < 1 || static_cast<std::size_t>(number) > store->records().size()) {
    return failure("no entry " + std::to_string(number) + " (see ovrel-store list)");
  }
  const CertificateRecord& record = *store->records()[static_cast<std::size_t>(number - 1)];
  fs::path keyFile = record.file;
  keyFile.replace_extension(".key");
  std::error_code error;
  fs::remove(keyFile, error);
  if (!fs::remove(record.file, error) || error) return failure("cannot remove " + record.file.string());
  std::printf("Removed %s\n", displayName(&record, 0).c_str());
  return 0;
}
