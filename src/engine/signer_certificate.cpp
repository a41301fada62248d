#include "engine/signer_certificate.h"

#include <openssl/bn.h>
#include <openssl/sha.h>

#include <algorithm>
#include <vector>

#include "certs/certificate_texts.h"
#include "certs/distinguished_name.h"
#include "encoding/base64_codec.h"
#include "platform/cryptoapi_handles.h"
#include "platform/openssl_handles.h"
#include "result_codes.h"

namespace {

// The serial number read as an unsigned number, in decimal.
std::string decimalSerial(PCCERT_CONTEXT certificate) {
  const std::string hex = serialText(certificate);
  if (hex.empty()) return "0";
  BIGNUM* raw = nullptr;
  if (BN_hex2bn(&raw, hex.c_str()) == 0) return "0";
  BignumPtr number(raw);
  OpenSslString decimal(BN_bn2dec(number.get()));
  return decimal ? std::string(decimal.get()) : "0";
}

}  // namespace

int readSignerCertificate(const char* certificateText, SignerCertificate& certificate) {
  std::vector<unsigned char> der;
  if (!decodePemCertificate(certificateText, der)) return kCertificateUnreadable;

  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(der.data(), der.size(), digest);
  certificate.digestBase64 = base64EncodeToString(digest, sizeof digest, PEM_NONE);
  certificate.base64Text = base64EncodeToString(der.data(), der.size(), PEM_NONE);

  CertContextPtr context(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())));
  if (!context) return kCertificateUnreadable;
  certificate.issuerName = issuerNameText(context.get());
  reverseNameOrder(certificate.issuerName);
  certificate.serialNumber = decimalSerial(context.get());
  return kOk;
}
