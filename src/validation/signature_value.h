// The signature value of XML-Signature: SignedInfo canonicalized as its CanonicalizationMethod
// names, verified with a certificate's key by the method SignatureMethod names.
#pragma once

#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>
#include <string_view>

#include "certs/signature_algorithm.h"

// Whether `value` (as ds:SignatureValue holds it: r and s side by side for ECDSA) is a
// signature over `data` by the certificate's key, of the kind `key`, with `digest`.
bool signatureVerifies(X509* certificate, KeyKind key, const EVP_MD* digest, std::string_view data, std::string value);

// Whether the signature's value verifies with the certificate's key over its canonical
// SignedInfo; a ValidationProblem (Format) when SignedInfo names a method this tool does not know.
bool signatureValueVerifies(xmlDoc* document, const xmlNode* signature, X509* certificate);
