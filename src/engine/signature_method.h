// The signature methods a template may name in SignedInfo, and what each makes the engine
// do: which key signs which hash, which digest the engine's own references and certificate
// digest use, and whether the qualifying properties follow the XAdES baseline.
#pragma once

#include <string>
#include <string_view>

#include "certs/signature_algorithm.h"

struct SignatureMethod {
  const char* uri;
  SignatureAlgorithm algorithm;
  const char* digestUri;
  // SigningCertificateV2 and one DataObjectFormat per data reference, as validators that
  // refuse SHA-1 expect them; RSA-SHA1 keeps the properties it always had.
  bool baselineProperties;
};

// Null for a method the engine does not sign with.
const SignatureMethod* signatureMethodNamed(std::string_view uri);

// Base64 of the digest of `data` with the method's hash.
std::string digestBase64(const SignatureMethod& method, std::string_view data);
