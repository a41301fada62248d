#include "engine/signature_completion.h"

#include <algorithm>
#include <string_view>

#include "certs/crypto_context.h"
#include "certs/sign_with_certificate.h"
#include "encoding/base64_codec.h"
#include "engine/baseline_template_rules.h"
#include "engine/canonical_xml.h"
#include "engine/canonicalization_method.h"
#include "engine/chunked_text.h"
#include "engine/qualifying_properties.h"
#include "engine/signature_uris.h"
#include "engine/signing_time.h"
#include "engine/schema_check.h"
#include "engine/signature_disclosure_of.h"
#include "engine/template_parser.h"
#include "engine/xml_building.h"
#include "platform/support_log.h"
#include "result_codes.h"

namespace {

const char* commitmentTypeOf(Commitment commitment) {
  switch (commitment) {
    case Commitment::ProofOfApproval:
      return kProofOfApprovalUri;
    case Commitment::ProofOfReceipt:
      return kProofOfReceiptUri;
  }
  return nullptr;
}

// The signature method the template names, when the engine signs with it.
const SignatureMethod* namedSignatureMethod(xmlNode* signedInfo) {
  xmlNode* signatureMethod = firstChildElement(signedInfo, kDsigNamespace, "SignatureMethod");
  XmlCharPtr uri(signatureMethod != nullptr ? xmlGetNoNsProp(signatureMethod, xmlText("Algorithm")) : nullptr);
  return uri ? signatureMethodNamed(reinterpret_cast<const char*>(uri.get())) : nullptr;
}

int countReferences(xmlNode* signedInfo) {
  int count = 0;
  for (xmlNode* child = signedInfo->children; child != nullptr; child = child->next) {
    if (isElementNamed(child, kDsigNamespace, "Reference")) ++count;
  }
  return count;
}

// A proof of receipt is given over exactly one reference, a proof of approval over any.
bool meetsReferenceRule(Commitment commitment, int references) {
  return commitment == Commitment::ProofOfReceipt ? references == 1 : references > 0;
}

xmlNode* firstReferenceTo(xmlNode* signedInfo, const std::string& uri) {
  for (xmlNode* child = signedInfo->children; child != nullptr; child = child->next) {
    if (isElementNamed(child, kDsigNamespace, "Reference") && attributeEquals(child, "URI", uri.c_str())) return child;
  }
  return nullptr;
}

std::string_view upToZero(std::string_view text) { return text.substr(0, std::min(text.find('\0'), text.size())); }

// The step that refused, for the support log.
int noted(const char* step, int code) {
  if (code != kOk) noteSupportReason(std::string(step) + ": " + std::to_string(code));
  return code;
}

}  // namespace

int SignatureCompletion::run(TextArgument certificateText, TextArgument documentHex, SignedDocumentOutput& output) {
  if (!certificateText || !documentHex) return kMissingArgument;
  const std::string certificate(upToZero(*certificateText));
  if (const int code = noted("reading the template", readTemplate(upToZero(*documentHex), output)); code != kOk) {
    return code;
  }
  output.templateRead();
  if (const int code = noted("examining the template", examineTemplate()); code != kOk) return code;
  if (const int code = noted("adding the properties", addQualifyingProperties(certificate.c_str())); code != kOk) {
    return code;
  }
  if (const int code = noted("referencing the properties", referenceSignedProperties()); code != kOk) return code;
  if (const int code = noted("signing", signSignedInfo(certificate.c_str())); code != kOk) return code;
  return noted("writing the signed document", writeSignedDocument(output));
}

int SignatureCompletion::readTemplate(std::string_view documentHex, SignedDocumentOutput& output) {
  templateBytes = documentHex.size() / 2;
  return parseTemplateHex(documentHex, document,
                          [&output](std::size_t characters) { output.templateReadUpTo(characters); });
}

int SignatureCompletion::examineTemplate() {
  if (const int code = locateSignature(document.get(), parts); code != kOk) return code;
  freshIds = FreshIds(std::move(parts.takenIds));
  ids = ElementIds::generate(freshIds);
  dsig = parts.signature->ns;
  if (const int code = noted("schema check", checkSignedInfoSchema(parts.signedInfo)); code != kOk) {
    return code == kOutOfMemory ? kOutOfMemory : kTemplateRejected;
  }
  if (!meetsReferenceRule(commitment, countReferences(parts.signedInfo))) return kTemplateRejected;
  return examineMethods();
}

// A template naming a method the engine does not apply would get a signature that claims
// what it is not. The legacy method keeps its one canonicalization; the current ones take
// the template's, and the template's own references and Id must meet them.
int SignatureCompletion::examineMethods() {
  method = namedSignatureMethod(parts.signedInfo);
  canonicalizationElement = firstChildElement(parts.signedInfo, kDsigNamespace, "CanonicalizationMethod");
  if (method == nullptr || canonicalizationElement == nullptr) return kTemplateRejected;
  const std::optional<Canonicalization> named = canonicalizationNamed(canonicalizationElement);
  if (!named) return kTemplateRejected;
  canonicalization = *named;
  if (!method->baselineProperties) return isPlainCanonicalXml(canonicalization) ? kOk : kTemplateRejected;
  // The answer is written without comments: the SignedInfo and properties a verifier reads
  // have none, whatever the method says of them.
  canonicalization.comments = Comments::Without;
  return meetsBaselineTemplateRules(parts) ? kOk : kTemplateRejected;
}

// QualifyingProperties/@Target names the Signature: by its own Id, or by one given here.
std::string SignatureCompletion::signatureTarget() {
  XmlCharPtr id(xmlGetNoNsProp(parts.signature, xmlText("Id")));
  if (id) return "#" + std::string(reinterpret_cast<const char*>(id.get()));
  tree.attribute(parts.signature, "Id", ids.target.c_str());
  return "#" + ids.target;
}

int SignatureCompletion::addQualifyingProperties(const char* certificateText) {
  const std::string signingTime = signingTimeNow();
  SignerCertificate certificate;
  if (const int code = readSignerCertificate(certificateText, *method, certificate); code != kOk) return code;
  const X509DataPlacement placement =
      method->baselineProperties ? X509DataPlacement::FirstOfTemplate : X509DataPlacement::EmptyOrNew;
  insertKeyInfo(tree, parts.signature, parts.keyInfo, dsig, certificate, placement);
  std::vector<DataObjectFormat> formats;
  if (method->baselineProperties) formats = describeDataObjects(tree, parts.signature, parts.signedInfo, freshIds);
  const QualifyingPropertiesData data{ids,         signatureTarget(), signingTime, certificate,
                                      commitmentTypeOf(commitment), *method, std::move(formats)};
  signedProperties = appendQualifyingProperties(tree, parts.signature, dsig, data);
  return tree.ok() ? kOk : kOutOfMemory;
}

// The current methods digest the properties with the template's canonicalization, named in
// a Transform; the legacy one with Canonical XML 1.0, the default.
int SignatureCompletion::referenceSignedProperties() {
  std::string canonical;
  if (!canonicalSubtree(signedProperties, canonical, canonicalization) || canonical.empty()) return kTemplateRejected;
  XmlNodePtr reference(tree.element(dsig, "Reference"));
  tree.attribute(reference.get(), "Id", ids.reference.c_str());
  tree.attribute(reference.get(), "Type", kSignedPropertiesTypeUri);
  tree.attribute(reference.get(), "URI", ("#" + ids.signedProperties).c_str());
  if (method->baselineProperties) {
    addSameTransform(tree, tree.child(reference.get(), dsig, "Transforms"), dsig, canonicalizationElement);
  }
  tree.attribute(tree.child(reference.get(), dsig, "DigestMethod"), "Algorithm", method->digestUri);
  tree.child(reference.get(), dsig, "DigestValue", digestBase64(*method, canonical).c_str());
  if (!tree.ok()) return kOutOfMemory;

  xmlNode* anchor = referenceToFollow();
  if (anchor == nullptr) return kNodeNotFound;
  if (!tree.linked(reference.get(), [anchor](xmlNode* node) { return xmlAddNextSibling(anchor, node); })) {
    return kOutOfMemory;
  }
  reference.release();
  return kOk;
}

// The signed-properties Reference follows the one to the whole document; a counter-signature's,
// which needs none, the one to the SignatureValue it countersigns. Null when that is missing.
xmlNode* SignatureCompletion::referenceToFollow() const {
  if (parts.countersignedValue == nullptr) return firstReferenceTo(parts.signedInfo, "");
  XmlCharPtr id(xmlGetNoNsProp(parts.countersignedValue, xmlText("Id")));
  return id ? firstReferenceTo(parts.signedInfo, "#" + std::string(reinterpret_cast<const char*>(id.get()))) : nullptr;
}

int SignatureCompletion::signSignedInfo(const char* certificateText) {
  std::string canonical;
  if (!canonicalSubtree(parts.signedInfo, canonical, canonicalization) || canonical.empty()) return kTemplateRejected;
  const SignatureDisclosure disclosure = discloseSignature(document.get(), parts.signature, parts.signedInfo, templateBytes);
  const DisclosureScope disclosed(CryptoContext::process(), disclosure);
  std::vector<unsigned char> signatureBytes;
  const int signing = signWithCertificate(CryptoContext::process(), certificateText,
                                          reinterpret_cast<const unsigned char*>(canonical.data()), canonical.size(),
                                          method->algorithm, signatureBytes);
  if (signing == kOutOfMemory) return kOutOfMemory;
  if (noted("the key", signing) != kOk) return kSigningRejected;
  return placeSignatureValue(base64EncodeToString(signatureBytes.data(), signatureBytes.size(), PEM_NONE));
}

// A template's placeholder is filled, keeping its attributes; otherwise a new SignatureValue
// is made. Either way it follows SignedInfo directly, as XML-Signature orders it.
int SignatureCompletion::placeSignatureValue(const std::string& signatureBase64) {
  XmlNodePtr made;
  xmlNode* signatureValue = parts.signatureValue;
  if (signatureValue == nullptr) {
    made.reset(tree.element(dsig, "SignatureValue"));
    signatureValue = made.get();
    tree.attribute(signatureValue, "Id", ids.signatureValue.c_str());
  } else {
    xmlUnlinkNode(signatureValue);
    xmlNodeSetContent(signatureValue, nullptr);
  }
  tree.addText(signatureValue, signatureBase64.c_str());
  const bool placed = tree.linked(signatureValue, [this](xmlNode* node) { return xmlAddNextSibling(parts.signedInfo, node); });
  if (placed) {
    made.release();
  } else if (!made) {
    xmlFreeNode(signatureValue);  // the template's own, already unlinked
  }
  return tree.ok() ? kOk : kOutOfMemory;
}

// The canonical text is kept in pieces until the tree is gone; the output then takes it, so
// the document is never held three times. It is about as long as the template.
int SignatureCompletion::writeSignedDocument(SignedDocumentOutput& output) {
  ChunkedText canonical(templateBytes);
  if (!writeCanonicalDocument(document.get(), Comments::Without, canonical) || canonical.size() == 0) {
    return kTemplateRejected;
  }
  document.reset();
  return output.take(canonical) ? kOk : kOutOfMemory;
}
