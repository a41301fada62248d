/*
 * Implements the store tool's commands over a directory of paired .key and .crt files. Each import
 * decodes a certificate and a key, either from separate files or from one PKCS #12 file, and
 * checks that they match. storePair then creates the directory, takes the store lock, refuses a
 * certificate already present, encodes the key as PKCS #8 and writes both files under a fresh
 * numbered stem. Listing and removal number entries through listedEntries, so a number means the
 * same entry in both. Every error path goes through failure, which records the reason, prints one
 * line and yields exit status 1.
 */
#include "store_commands.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "certs/certificate_texts.h"
#include "certs/crypto_context.h"
#include "password_input.h"
#include "pkcs12_file.h"
#include "platform/linux/certificate_store.h"
#include "platform/linux/file_key_source.h"
#include "platform/linux/private_key_file.h"
#include "platform/linux/store_file.h"
#include "store_files.h"
#include "terminal_text.h"
#include "platform/support_log.h"
#include "platform/whole_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFailure = 1;

// The same message goes to the support log and to stderr, so both carry one reason.
int failure(const std::string& message) {
  noteSupportReason(message);
  std::fprintf(stderr, "ovrel-store: %s\n", message.c_str());
  return kFailure;
}

// A short file-name form of the subject, so a person can tell the files apart.
std::string slugOf(const std::string& name) {
  std::string slug;
  for (char c : name) {
    // Stops after 40 characters and turns any byte outside ASCII letters, digits and '-' into '_',
    // one per byte of a multibyte character; "Jan Kowalski" gives "Jan_Kowalski", and an empty
    // name gives "certificate".
    if (slug.size() == 40) break;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    slug += plain ? c : '_';
  }
  return slug.empty() ? "certificate" : slug;
}

std::string pemOfKey(EVP_PKEY* key, const SecretBuffer* password) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // With a password, the key is encrypted with AES-256-CBC under it; without one, it is written
  // unencrypted. An empty return means encoding failed, which storePair reports.
  const EVP_CIPHER* cipher = password != nullptr ? EVP_aes_256_cbc() : nullptr;
  const bool ok = bio && PEM_write_bio_PKCS8PrivateKey(bio.get(), key, cipher, password ? password->data() : nullptr,
                                                       password ? static_cast<int>(password->size()) : 0, nullptr,
                                                       nullptr) == 1;
  if (!ok) return {};
  char* data = nullptr;
  // Memory BIO contents are not NUL-terminated, so the length from BIO_get_mem_data bounds the
  // copy.
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

// The entries as the certificate dialog lists them, numbered alike.
std::vector<const CertificateRecord*> listedEntries(CertificateStore& store) {
  std::vector<const CertificateRecord*> entries;
  // Keeps store order and drops only records the certificate list does not show, so entry N here
  // is row N there.
  for (const auto& record : store.records()) {
    if (appearsInCertificateList(record.get())) entries.push_back(record.get());
  }
  return entries;
}

// Compares DER encodings byte for byte; a store that cannot be opened counts as not holding the
// certificate.
bool alreadyStored(const fs::path& directory, const std::vector<BYTE>& der) {
  auto store = CertificateStore::open(directory);
  if (!store) return false;
  for (const auto& record : store->records()) {
    if (record->encoded == der) return true;
  }
  return false;
}

std::string importStem(long number, const CertificateRecord& certificate) {
  char digits[32];
  // Zero-pads to four digits: number 7 with subject "Jan Kowalski" gives "0007-Jan_Kowalski";
  // numbers above 9999 just take more digits, which nextImportNumber still reads back.
  std::snprintf(digits, sizeof digits, "%04ld", number);
  return std::string(digits) + "-" + slugOf(displayName(&certificate, 0));
}

// Places KEY and CRT under the first free import number; false when the disk refuses.
bool placePair(const fs::path& directory, const CertificateRecord& certificate, const std::string& keyPem,
               const std::string& certificatePem, std::string& stem) {
  // Starts one above the highest number present and counts up while a name is taken. The key is
  // written first, readable by the owner only. If the certificate cannot be placed, the key just
  // written is removed so no unpaired key remains; a taken certificate name tries the next number.
  for (long number = nextImportNumber(directory);; ++number) {
    stem = importStem(number, certificate);
    using Outcome = WholeFileWriter::Outcome;
    const Outcome keyPlaced = writeWholeFile(directory / (stem + ".key"), keyPem, WholeFileWriter::Mode::CreateNew,
                                             FileAccess::OwnerOnly);
    if (keyPlaced == Outcome::NameTaken) continue;
    if (keyPlaced == Outcome::Failed) return false;
    const Outcome certificatePlaced = writeWholeFile(directory / (stem + ".crt"), certificatePem,
                                                     WholeFileWriter::Mode::CreateNew, FileAccess::AsUsual);
    if (certificatePlaced == Outcome::Written) return true;
    std::error_code ignored;
    fs::remove(directory / (stem + ".key"), ignored);
    if (certificatePlaced == Outcome::Failed) return false;
  }
}

// Stores the certificate in the clear and the key as PKCS #8, encrypted when a password is given.
int storePair(const StoreOptions& options, const CertificateRecord& certificate, EVP_PKEY* key,
              const SecretBuffer* password) {
  std::error_code error;
  // The directory is created and restricted to its owner before locking, because the lock file
  // lives inside it.
  fs::create_directories(options.directory, error);
  if (error) return failure("cannot create the store " + options.directory.string() + ": " + error.message());
  fs::permissions(options.directory, fs::perms::owner_all, error);
  // Held until return, so the duplicate check and the choice of stem cannot interleave with
  // another run's.
  const StoreLock lock(options.directory);
  if (!lock.held()) return failure("cannot lock the store " + options.directory.string());
  if (alreadyStored(options.directory, certificate.encoded)) return failure("this certificate is already in the store");

  const std::string keyPem = pemOfKey(key, password);
  if (keyPem.empty()) return failure("cannot encode the private key");
  std::string stem;
  if (!placePair(options.directory, certificate, keyPem, certificatePemText(&certificate), stem)) {
    return failure("cannot write into " + options.directory.string());
  }
  // Both names pass through visibleText, so control or bidirectional characters in a subject
  // cannot alter the terminal.
  std::printf("Imported %s as %s\n", visibleText(displayName(&certificate, 0)).c_str(), visibleText(stem).c_str());
  return 0;
}

}  // namespace

// The key is first decoded without a password, and a password is asked for only when decoding says
// one is needed. That same password then re-encrypts the stored key; a key that needed none is
// stored unencrypted.
int importCertificateAndKey(const StoreOptions& options, const fs::path& certificateFile, const fs::path& keyFile) {
  std::vector<unsigned char> certificateData;
  std::vector<unsigned char> keyData;
  if (!readStoreFile(certificateFile, certificateData)) return failure("cannot read " + certificateFile.string());
  if (!readStoreFile(keyFile, keyData)) return failure("cannot read " + keyFile.string());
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
  // EVP_PKEY_eq returns 1 only when the public parts match; 0 or a negative result, as for keys of
  // different types, rejects the pair.
  if (EVP_PKEY_eq(key.get(), X509_get0_pubkey(certificate->certificate.get())) != 1) {
    return failure("the key does not belong to the certificate");
  }
  return storePair(options, *certificate, key.get(), keyPassword);
}

int importPkcs12(const StoreOptions& options, const fs::path& pkcs12File) {
  std::vector<unsigned char> data;
  if (!readStoreFile(pkcs12File, data)) return failure("cannot read " + pkcs12File.string());
  Pkcs12Ptr pkcs12 = pkcs12Of(data);
  if (!pkcs12) return failure(pkcs12File.string() + " is not a PKCS #12 file");
  SecretBuffer password;
  // A password is always asked for here; an empty one makes storePair write the key unencrypted.
  if (!readPassword("Password of " + pkcs12File.string() + ": ", options.passwordFromStandardInput, password)) {
    return failure("no password given (use --password-stdin without a terminal)");
  }
  EvpPkeyPtr key;
  X509Ptr certificate;
  // Many systems still export with RC2 or 3DES and a SHA-1 MAC, which only OpenSSL's legacy
  // provider reads; the key is stored re-encrypted with AES-256 all the same.
  bool legacy = false;
  const bool parsed = openPkcs12(pkcs12.get(), password, key, certificate, legacy);
  if (!parsed) return failure("wrong password, or the file is damaged");
  // A file can parse yet lack a key or a personal certificate, for example one that holds only CA
  // certificates.
  if (!key || !certificate) return failure(pkcs12File.string() + " holds no certificate with its key");
  if (legacy) {
    std::printf("%s uses legacy encryption (RC2 or 3DES); its key is stored re-encrypted with AES-256 under the "
                "same password\n",
                visibleText(pkcs12File.string()).c_str());
  }

  // Re-encoded to DER so the record is built the same way as for a certificate read from its own
  // file.
  const std::vector<BYTE> der = certificateDer(certificate.get());
  auto record = CertificateRecord::fromDer(der.data(), der.size());
  if (!record) return failure("cannot encode the certificate");
  return storePair(options, *record, key.get(), password.empty() ? nullptr : &password);
}

int listStore(const StoreOptions& options) {
  auto store = CertificateStore::open(options.directory);
  if (!store) return failure("cannot read the store " + options.directory.string());
  constexpr std::size_t kNameColumn = 30;
  // column pads by display width after escaping, so names with wide or escaped characters keep the
  // three columns aligned.
  std::printf("%-3s  %s  %s  %s\n", "#", column("Wystawiony dla:", kNameColumn).c_str(),
              column("Wystawiony przez:", kNameColumn).c_str(), "Numer seryjny:");
  const std::vector<const CertificateRecord*> entries = listedEntries(*store);
  int number = 0;
  for (const CertificateRecord* record : entries) {
    std::printf("%-3d  %s  %s  %s\n", ++number, column(displayName(record, 0), kNameColumn).c_str(),
                column(displayName(record, CERT_NAME_ISSUER_FLAG), kNameColumn).c_str(),
                serialText(record).c_str());
  }
  // number counts printed rows, so a store whose records are all hidden from the list is also
  // reported empty.
  if (number == 0) std::printf("(the store %s is empty)\n", visibleText(options.directory.string()).c_str());
  return 0;
}

int removeEntry(const StoreOptions& options, int number) {
  // The lock is taken before the store is read, so the numbering used to pick the entry matches
  // the files being removed.
  const StoreLock lock(options.directory);
  if (!lock.held()) return failure("cannot lock the store " + options.directory.string());
  auto store = CertificateStore::open(options.directory);
  if (!store) return failure("cannot read the store " + options.directory.string());
  const std::vector<const CertificateRecord*> entries = listedEntries(*store);
  if (number < 1 || static_cast<std::size_t>(number) > entries.size()) {
    return failure("no entry " + std::to_string(number) + " (see ovrel-store list)");
  }
  const CertificateRecord& record = *entries[static_cast<std::size_t>(number - 1)];
  fs::path keyFile = record.file;
  // The key is expected beside the certificate under the same stem; its removal result is not
  // checked, so a missing key does not fail the command.
  keyFile.replace_extension(".key");
  std::error_code error;
  fs::remove(keyFile, error);
  // fs::remove returns false for a file that is already gone, which also counts as failure here.
  if (!fs::remove(record.file, error) || error) return failure("cannot remove " + record.file.string());
  std::printf("Removed %s\n", visibleText(displayName(&record, 0)).c_str());
  return 0;
}
