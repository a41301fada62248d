// What the signature says about the signer's certificate, read from its PEM text.
#pragma once

#include <string>

#include "engine/signature_method.h"

struct SignerCertificate {
  std::string base64Text;    // the DER bytes in Base64 lines of 64 characters
  std::string digestBase64;  // the DER bytes' digest with the signature method's hash
  std::string issuerName;    // X.500 text, most specific component first
  std::string serialNumber;  // decimal
};

// 0, or 21 when the text does not decode to an X.509 certificate.
int readSignerCertificate(const char* certificateText, const SignatureMethod& method, SignerCertificate& certificate);
