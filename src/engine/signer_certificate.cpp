/*
 * Reads the signer's PEM certificate into the texts the signature states about it. The DER bytes
 * are digested and Base64-encoded first, and then the platform parses them for the issuer name and
 * serial number.
 */
#include "engine/signer_certificate.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "certs/certificate_texts.h"
#include "certs/distinguished_name.h"
#include "encoding/base64_codec.h"
#include "encoding/decimal_text.h"
#include "platform/cryptoapi_handles.h"
#include "result_codes.h"

namespace {

// The serial number read as an unsigned number, in decimal. The platform keeps its bytes
// least significant first.
std::string decimalSerial(PCCERT_CONTEXT certificate) {
  // Reversing the bytes gives most significant first: stored {0x01, 0x00} becomes {0x00, 0x01},
  // which is decimal "1".
  const CRYPT_INTEGER_BLOB& serial = certificate->pCertInfo->SerialNumber;
  return decimalText(std::vector<unsigned char>(std::make_reverse_iterator(serial.pbData + serial.cbData),
                                                std::make_reverse_iterator(serial.pbData)));
}

}  // namespace

int readSignerCertificate(const char* certificateText, const SignatureMethod& method, SignerCertificate& certificate) {
  std::vector<unsigned char> der;
  if (!decodePemCertificate(certificateText, der)) return kCertificateUnreadable;

  // Filled before the platform parse, so on a parse failure these two fields stay set while the
  // error is returned.
  certificate.digestBase64 = digestBase64(method, {reinterpret_cast<const char*>(der.data()), der.size()});
  certificate.base64Text = base64EncodeToString(der.data(), der.size(), PEM_NONE);

  CertContextPtr context(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())));
  if (!context) return kCertificateUnreadable;
  certificate.issuerName = issuerNameText(context.get());
  // The platform's name text is reversed so the most specific component comes first.
  reverseNameOrder(certificate.issuerName);
  certificate.serialNumber = decimalSerial(context.get());
  return kOk;
}
