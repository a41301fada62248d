#include "engine/signer_certificate.h"

#include <openssl/bn.h>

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

int readSignerCertificate(const char* certificateText, const SignatureMethod& method, SignerCertificate& certificate) {
  std::vector<unsigned char> der;
  if (!decodePemCertificate(certificateText, der)) return kCertificateUnreadable;

  certificate.digestBase64 = digestBase64(method, {reinterpret_cast<const char*>(der.data()), der.size()});
  certificate.base64Text = base64EncodeToString(der.data(), der.size(), PEM_NONE);

  CertContextPtr context(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())));
  if (!context) return kCertificateUnreadable;
  certificate.issuerName = issuerNameText(context.get());
  reverseNameOrder(certificate.issuerName);
  certificate.serialNumber = decimalSerial(context.get());
  return kOk;
}
