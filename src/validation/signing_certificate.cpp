/*
 * Decides whether a signature's signed properties name a given certificate, by comparing the
 * digest each xades:Cert carries with the certificate's digest computed under that Cert's own
 * method. The property is looked up through the signature's qualifying properties, and each Cert
 * entry is tried in turn.
 */
#include "validation/signing_certificate.h"

#include <cstring>
#include <string>

#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "validation/digest_methods.h"
#include "validation/validation_problem.h"
#include "validation/xades_elements.h"

namespace {

// Hashes the certificate's DER with the method the CertDigest names, and compares the result byte
// for byte with the base64-decoded DigestValue. A length mismatch, such as a 20-byte value against
// a 32-byte SHA-256 result, fails before any bytes are compared.
bool digestMatches(const xmlNode* certDigest, X509* certificate) {
  // An unknown method ends the whole check with a Format problem rather than a false answer, so
  // the remaining Cert entries are never tried.
  const EVP_MD* digest = digestMethodNamed(attributeOf(childElement(certDigest, kDsigNamespace, "DigestMethod"), "Algorithm"));
  if (digest == nullptr) failValidation(ProblemKind::Format, "a CertDigest of the signing certificate names no digest method this tool knows");
  unsigned char computed[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, digest, computed, &length) != 1) return false;
  const std::string given = base64Content(childElement(certDigest, kDsigNamespace, "DigestValue"));
  return given.size() == length && std::memcmp(given.data(), computed, length) == 0;
}

}  // namespace

bool namedAsSigningCertificate(const xmlNode* signature, X509* certificate) {
  const xmlNode* properties = signedSignaturePropertiesOf(signature);
  const xmlNode* named = childElement(properties, kXadesNamespace, "SigningCertificateV2");
  // SigningCertificateV2 wins when both are present; the older element is read only when V2 is
  // absent.
  if (named == nullptr) named = childElement(properties, kXadesNamespace, "SigningCertificate");
  if (named == nullptr) failValidation(ProblemKind::Format, "the signature has no SigningCertificateV2 or SigningCertificate");
  // One matching Cert is enough. Children that are not xades:Cert, such as text and comments, are
  // skipped, and a property whose Certs all differ gives false.
  for (const xmlNode* cert = named->children; cert != nullptr; cert = cert->next) {
    if (!isElementNamed(cert, kXadesNamespace, "Cert")) continue;
    if (digestMatches(childElement(cert, kXadesNamespace, "CertDigest"), certificate)) return true;
  }
  return false;
}
