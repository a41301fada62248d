#include "certs/certificate_texts.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "encoding/base64_codec.h"
#include "encoding/hex_codec.h"

namespace {

// Asks a name function for the size it needs, then for the text.
template <typename NameFunction>
std::string sizedText(NameFunction write) {
  const DWORD size = write(nullptr, 0);
  if (size <= 1) return {};
  std::string text(size, '\0');
  const DWORD written = write(text.data(), size);
  text.resize(written > 0 ? written - 1 : 0);
  return text;
}

}  // namespace

std::string issuerNameText(PCCERT_CONTEXT certificate) {
  return sizedText([&](char* text, DWORD capacity) {
    return CertNameToStrA(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, &certificate->pCertInfo->Issuer,
                          CERT_X500_NAME_STR, text, capacity);
  });
}

std::string displayName(PCCERT_CONTEXT certificate, DWORD flags) {
  return sizedText([&](char* text, DWORD capacity) {
    return CertGetNameStringA(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, text, capacity);
  });
}

std::string serialText(PCCERT_CONTEXT certificate) {
  const CRYPT_INTEGER_BLOB& serial = certificate->pCertInfo->SerialNumber;
  std::vector<unsigned char> mostSignificantFirst(serial.pbData, serial.pbData + serial.cbData);
  std::reverse(mostSignificantFirst.begin(), mostSignificantFirst.end());
  char* hex = nullptr;
  static const unsigned char kNothing = 0;
  if (hexEncode(mostSignificantFirst.empty() ? &kNothing : mostSignificantFirst.data(), mostSignificantFirst.size(),
                &hex) != 0) {
    return {};
  }
  std::string text(hex);
  std::free(hex);
  return text;
}

std::string certificatePemText(PCCERT_CONTEXT certificate) {
  return base64EncodeToString(certificate->pbCertEncoded, certificate->cbCertEncoded, PEM_CERTIFICATE);
}
