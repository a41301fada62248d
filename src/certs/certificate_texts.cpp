/*
 * Builds the serial-number and PEM texts of a certificate from its platform structure.
 */
#include "certs/certificate_texts.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "encoding/base64_codec.h"
#include "encoding/hex_codec.h"

std::string serialText(PCCERT_CONTEXT certificate) {
  const CRYPT_INTEGER_BLOB& serial = certificate->pCertInfo->SerialNumber;
  std::vector<unsigned char> mostSignificantFirst(serial.pbData, serial.pbData + serial.cbData);
  // The platform stores the serial least significant byte first, hence the reversal.
  std::reverse(mostSignificantFirst.begin(), mostSignificantFirst.end());
  char* hex = nullptr;
  static const unsigned char kNothing = 0;
  // An empty serial passes a valid pointer with length 0.
  if (hexEncode(mostSignificantFirst.empty() ? &kNothing : mostSignificantFirst.data(), mostSignificantFirst.size(),
                &hex) != 0) {
    // An encoding failure yields an empty string.
    return {};
  }
  std::string text(hex);
  std::free(hex);
  return text;
}

std::string certificatePemText(PCCERT_CONTEXT certificate) {
  return base64EncodeToString(certificate->pbCertEncoded, certificate->cbCertEncoded, PEM_CERTIFICATE);
}
