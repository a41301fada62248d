// Any bytes as a file of the user's store or one the store tool imports (the first byte
// chooses): a certificate file (PEM or DER) as the store reads it, a key file (PEM, DER,
// plain or encrypted PKCS #8) decoded without and with a password, a PKCS #12 file opened as
// `ovrel-store import` opens it (its legacy algorithms too).
#include <cstdint>
#include <vector>

#include "pkcs12_file.h"
#include "platform/linux/certificate_record.h"
#include "platform/linux/certificate_store.h"
#include "platform/linux/private_key_file.h"

namespace {

void readCertificateFile(const std::vector<unsigned char>& file) {
  const std::vector<BYTE> der = CertificateStore::certificateDerOf(file);
  const auto record = CertificateRecord::fromDer(der.data(), der.size());
  if (record && record->encoded != der) __builtin_trap();
}

void readKeyFile(const std::vector<unsigned char>& file) {
  EvpPkeyPtr key;
  const KeyDecoding plain = decodePrivateKey(file, nullptr, key);
  if ((plain == KeyDecoding::Decoded) != (key != nullptr)) __builtin_trap();
  if (plain != KeyDecoding::NeedsPassword) return;
  SecretBuffer password;
  password.assign("test");
  EvpPkeyPtr unlocked;
  if ((decodePrivateKey(file, &password, unlocked) == KeyDecoding::Decoded) != (unlocked != nullptr)) __builtin_trap();
}

void openPkcs12File(const std::vector<unsigned char>& file) {
  const Pkcs12Ptr pkcs12 = pkcs12Of(file);
  if (!pkcs12) return;
  SecretBuffer password;
  password.assign("test");
  EvpPkeyPtr key;
  X509Ptr certificate;
  bool legacy = false;
  openPkcs12(pkcs12.get(), password, key, certificate, legacy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<unsigned char> file(data + 1, data + size);
  switch (data[0] % 3) {
    case 0:
      readCertificateFile(file);
      break;
    case 1:
      readKeyFile(file);
      break;
    default:
      openPkcs12File(file);
      break;
  }
  return 0;
}
