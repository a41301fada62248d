/*
 * Finds the SignatureTimeStamp and ArchiveTimeStamps in a signature's unsigned properties and
 * checks each token against a digest of what it covers. checkTimeStampToken is handed a callback
 * rather than a digest, so the covered bytes are hashed with whichever EVP_MD it passes. Each
 * callback canonicalizes with the method named by the time-stamp element. An unknown
 * canonicalization or an unwritable SignatureValue is unusable input; an archive input that cannot
 * be formed is a service failure.
 */
#include "validation/kept_time_stamps.h"

#include "engine/canonicalization_method.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "validation/archive_input.h"
#include "validation/check_failure.h"
#include "validation/digest_sink.h"
#include "validation/kept_values.h"
#include "validation/node_set.h"
#include "validation/validation_problem.h"
#include "validation/xades_elements.h"

namespace {

Canonicalization canonicalizationOf(const xmlNode* timeStamp) {
  auto* method = const_cast<xmlNode*>(childElement(timeStamp, kDsigNamespace, "CanonicalizationMethod"));
  // Without a CanonicalizationMethod child the default Canonicalization is used; a named method
  // that is not known leaves the optional empty and the input unusable.
  const std::optional<Canonicalization> named = method != nullptr ? canonicalizationNamed(method) : Canonicalization{};
  if (!named) failUnusableInput("a time-stamp of the signature names a canonicalization this tool does not know");
  return *named;
}

}  // namespace

Der encapsulatedTimeStamp(const xmlNode* timeStamp) {
  const std::string bytes = base64Content(childElement(timeStamp, kXadesNamespace, "EncapsulatedTimeStamp"));
  return Der(bytes.begin(), bytes.end());
}

const xmlNode* signatureTimeStampOf(const xmlNode* signature) {
  return childElement(unsignedSignaturePropertiesOf(signature), kXadesNamespace, "SignatureTimeStamp");
}

std::vector<const xmlNode*> archiveTimeStampsOf(const xmlNode* signature) {
  std::vector<const xmlNode*> found;
  const xmlNode* properties = unsignedSignaturePropertiesOf(signature);
  for (const xmlNode* property = properties != nullptr ? properties->children : nullptr; property != nullptr;
       property = property->next) {
    // Only direct children in the 1.4.1 namespace count, in document order.
    if (isElementNamed(property, kXades141Namespace, "ArchiveTimeStamp")) found.push_back(property);
  }
  return found;
}

Der signatureValueDigest(xmlDoc* document, const xmlNode* signature, const EVP_MD* digest,
                         const Canonicalization& method) {
  DigestSink sink(digest);
  const xmlNode* value = childElement(signature, kDsigNamespace, "SignatureValue");
  // A missing SignatureValue and a failed canonicalization are both unusable input.
  if (value == nullptr || !writeCanonicalElement(document, value, method, sink)) {
    failUnusableInput("the signature value cannot be written in Canonical XML");
  }
  return sink.finish();
}

Der archiveInputDigest(const ReferenceContext& context, const EVP_MD* digest, const Canonicalization& method,
                       const xmlNode* archiveTimeStamp) {
  DigestSink sink(digest);
  try {
    writeArchiveInput(context, method, archiveTimeStamp, sink);
  } catch (const ValidationProblem& problem) {
    failService(std::string("the archive time-stamp's input cannot be formed: ") + problem.what());
  }
  return sink.finish();
}

std::optional<TimeStamp> checkSignatureTimeStamp(xmlDoc* document, const xmlNode* signature, X509_STORE* trust) {
  const xmlNode* element = signatureTimeStampOf(signature);
  if (element == nullptr) return std::nullopt;
  const Canonicalization method = canonicalizationOf(element);
  // The lambda captures by reference and is valid only during this call; checkTimeStampToken
  // supplies the digest the covered bytes are hashed with.
  return checkTimeStampToken(
      encapsulatedTimeStamp(element),
      [&](const EVP_MD* digest) { return signatureValueDigest(document, signature, digest, method); }, trust,
      "the SignatureTimeStamp's token");
}

TimeStamp checkArchiveTimeStamp(const ReferenceContext& context, const xmlNode* archiveTimeStamp, X509_STORE* trust) {
  const Canonicalization method = canonicalizationOf(archiveTimeStamp);
  return checkTimeStampToken(
      encapsulatedTimeStamp(archiveTimeStamp),
      [&](const EVP_MD* digest) { return archiveInputDigest(context, digest, method, archiveTimeStamp); }, trust,
      "an ArchiveTimeStamp's token");
}
