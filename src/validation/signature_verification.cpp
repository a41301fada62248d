/*
 * Verifies the XML signature core. Every reference is checked first, then the signature value is
 * tried against each KeyInfo certificate in order; the first that verifies becomes the signer, and
 * it must match the certificate SigningCertificate names. Each failure raises a ValidationProblem
 * whose kind tells the validator which sub-indication applies.
 */
#include "validation/signature_verification.h"

#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "validation/signature_value.h"
#include "validation/signing_certificate.h"
#include "validation/validation_problem.h"
#include "validation/xades_elements.h"

std::vector<const xmlNode*> referencesOf(const xmlNode* signature) {
  std::vector<const xmlNode*> references;
  const xmlNode* signedInfo = childElement(signature, kDsigNamespace, "SignedInfo");
  // Only direct children of SignedInfo count; a missing SignedInfo yields no references and a
  // Format problem.
  for (const xmlNode* child = signedInfo != nullptr ? signedInfo->children : nullptr; child != nullptr; child = child->next) {
    if (isElementNamed(child, kDsigNamespace, "Reference")) references.push_back(child);
  }
  return references;
}

VerifiedSignature verifySignature(xmlDoc* document, const xmlNode* signature, const UrlMap& urls) {
  const ElementIndex ids(document);
  const ReferenceContext context{document, signature, ids, urls};
  const std::vector<const xmlNode*> references = referencesOf(signature);
  if (references.empty()) failValidation(ProblemKind::Format, "the signature's SignedInfo has no Reference");
  // The value is tried only once every reference holds.
  for (const xmlNode* reference : references) checkReference(context, reference);

  VerifiedSignature verified{nullptr, keyInfoCertificates(signature)};
  for (const X509Ptr& certificate : verified.keyInfo) {
    if (!signatureValueVerifies(document, signature, certificate.get())) continue;
    // keyInfo keeps its own reference, so the signer takes an extra one.
    X509_up_ref(certificate.get());
    verified.signer.reset(certificate.get());
    // The first certificate whose key verifies wins.
    break;
  }
  if (!verified.signer) {
    failValidation(ProblemKind::SignatureCrypto, "the SignatureValue does not verify with any certificate of KeyInfo");
  }
  if (!namedAsSigningCertificate(signature, verified.signer.get())) {
    failValidation(ProblemKind::SigningCertificate,
                   "the certificate whose key made the signature is not the one its SigningCertificate names");
  }
  return verified;
}
