// A signature checked as a verifier checks it before relying on it: every reference's digest,
// the signature value with a certificate of its KeyInfo, and that certificate against the one
// the signed properties name.
#pragma once

#include <libxml/tree.h>

#include <vector>

#include "platform/linux/openssl_handles.h"
#include "validation/reference_processing.h"

struct VerifiedSignature {
  X509Ptr signer;                  // the KeyInfo certificate whose key made the signature value
  std::vector<X509Ptr> keyInfo;    // every certificate of KeyInfo, the signer's among them
};

// The checks above; a ValidationProblem for the first that fails. KeyInfo may list CAs before
// the signer: the signer is the certificate whose key verifies.
VerifiedSignature verifySignature(xmlDoc* document, const xmlNode* signature, const UrlMap& urls);

// The signature's ds:Reference elements, in SignedInfo's order.
std::vector<const xmlNode*> referencesOf(const xmlNode* signature);
