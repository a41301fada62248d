/*
 * Builds a CertificateRecord from DER. It keeps the bytes, the parsed certificate and the DER of
 * its serial number, issuer and subject, and points the CERT_CONTEXT and CERT_INFO fields at those
 * copies.
 */
#include "platform/linux/certificate_record.h"

#include <algorithm>

#include "platform/linux/store_cache.h"

namespace {

// i2d functions report the length when given a null output, and advance the pointer they are
// given, so a separate pointer `out` is passed instead of der.data().
template <typename T, int (*Encode)(const T*, unsigned char**)>
std::vector<BYTE> derOf(const T* object) {
  const int length = Encode(object, nullptr);
  if (length <= 0) return {};
  std::vector<BYTE> der(static_cast<std::size_t>(length));
  unsigned char* out = der.data();
  Encode(object, &out);
  return der;
}

// The INTEGER's content octets, sign byte included, least significant first.
std::vector<BYTE> serialLittleEndianOf(X509* certificate) {
  std::vector<BYTE> der = derOf<ASN1_INTEGER, i2d_ASN1_INTEGER>(X509_get0_serialNumber(certificate));
  if (der.size() < 2) return {};
  std::size_t header = 2;
  // The header is the tag byte plus the length byte, plus the extra length bytes of the long form.
  // A 20-byte serial starts 02 14, giving a 2-byte header; a 200-byte serial starts 02 81 C8,
  // giving a 3-byte header.
  if (der[1] & 0x80) header += der[1] & 0x7F;  // long form length
  if (header > der.size()) return {};
  std::vector<BYTE> serial(der.begin() + static_cast<std::ptrdiff_t>(header), der.end());
  // CryptoAPI's CERT_INFO holds the serial number least significant byte first.
  std::reverse(serial.begin(), serial.end());
  return serial;
}

// The blob points into the vector, so it stays valid only while that vector is not resized or
// moved.
CRYPT_INTEGER_BLOB blobOf(std::vector<BYTE>& bytes) { return {static_cast<DWORD>(bytes.size()), bytes.data()}; }

}  // namespace

std::vector<BYTE> certificateDer(X509* certificate) { return derOf<X509, i2d_X509>(certificate); }

std::unique_ptr<CertificateRecord> CertificateRecord::fromDer(const BYTE* der, std::size_t length) {
  // Parsing goes through the process-wide cache, so the same DER is not parsed again.
  X509Ptr certificate = StoreCache::process().certificates.parse(der, length);
  if (!certificate) return nullptr;

  auto record = std::make_unique<CertificateRecord>();
  record->encoded.assign(der, der + length);
  record->serialLittleEndian = serialLittleEndianOf(certificate.get());
  record->issuer = derOf<X509_NAME, i2d_X509_NAME>(X509_get_issuer_name(certificate.get()));
  record->subject = derOf<X509_NAME, i2d_X509_NAME>(X509_get_subject_name(certificate.get()));
  record->certificate = std::move(certificate);

  record->info.dwVersion = static_cast<DWORD>(X509_get_version(record->certificate.get()));
  // These blobs, and pbCertEncoded below, point into the record's own vectors. The vectors stay in
  // place because the record lives behind a unique_ptr and they are not changed afterwards.
  record->info.SerialNumber = blobOf(record->serialLittleEndian);
  record->info.Issuer = blobOf(record->issuer);
  record->info.Subject = blobOf(record->subject);
  record->dwCertEncodingType = X509_ASN_ENCODING;
  record->pbCertEncoded = record->encoded.data();
  record->cbCertEncoded = static_cast<DWORD>(record->encoded.size());
  record->pCertInfo = &record->info;
  // No store yet; CertificateStore sets hCertStore when it adopts the record.
  record->hCertStore = nullptr;
  return record;
}
