#include "engine/signature_completion.h"

#include <openssl/sha.h>

#include <cstdlib>
#include <cstring>

#include "certs/crypto_context.h"
#include "certs/sign_with_certificate.h"
#include "encoding/base64_codec.h"
#include "encoding/hex_codec.h"
#include "engine/canonical_xml.h"
#include "engine/qualifying_properties.h"
#include "engine/signature_uris.h"
#include "engine/signing_time.h"
#include "engine/template_parser.h"
#include "engine/xml_building.h"
#include "engine/xpath_selection.h"
#include "result_codes.h"

namespace {

// The first SignedInfo in document order: the first node of the subtree selection
// "(//. | //@* | //namespace::*)[ancestor-or-self::ds:SignedInfo]", found without
// walking every node of the document.
constexpr char kFirstSignedInfo[] = "//ds:SignedInfo";
constexpr char kApprovalRule[] = "//ds:SignedInfo[count(ds:Reference) > 0]";
constexpr char kReceiptRule[] = "//ds:SignedInfo[count(ds:Reference) = 1]";
constexpr char kEmptyUriReference[] = "//ds:Signature/ds:SignedInfo/ds:Reference[@URI=\"\"] ";
constexpr char kSignatureSignedInfo[] = "//ds:Signature/ds:SignedInfo";

const char* commitmentTypeOf(Commitment commitment) {
  switch (commitment) {
    case Commitment::ProofOfApproval:
      return kProofOfApprovalUri;
    case Commitment::ProofOfReceipt:
      return kProofOfReceiptUri;
  }
  return nullptr;
}

// The only algorithms the engine applies; a template naming others would get a signature
// that claims what it is not.
bool namesTheEnginesAlgorithms(xmlNode* signedInfo) {
  xmlNode* canonicalization = firstChildElement(signedInfo, kDsigNamespace, "CanonicalizationMethod");
  xmlNode* signatureMethod = firstChildElement(signedInfo, kDsigNamespace, "SignatureMethod");
  return canonicalization != nullptr && signatureMethod != nullptr &&
         attributeEquals(canonicalization, "Algorithm", kCanonicalXmlUri) &&
         attributeEquals(signatureMethod, "Algorithm", kRsaSha1SignatureUri);
}

std::string sha1Base64(const std::string& text) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return base64EncodeToString(digest, sizeof digest, PEM_NONE);
}

}  // namespace

int SignatureCompletion::run(const char* certificateText, const char* documentHex, std::string& signedDocumentHex) {
  if (certificateText == nullptr || documentHex == nullptr) return kMissingArgument;
  if (const int code = readTemplate(documentHex); code != kOk) return code;
  if (const int code = examineTemplate(); code != kOk) return code;
  if (const int code = addQualifyingProperties(certificateText); code != kOk) return code;
  if (const int code = referenceSignedProperties(); code != kOk) return code;
  if (const int code = signSignedInfo(certificateText); code != kOk) return code;
  return writeSignedDocument(signedDocumentHex);
}

// The template's bytes, read up to the first zero byte as the text to parse.
int SignatureCompletion::readTemplate(const char* documentHex) {
  unsigned char* bytes = nullptr;
  std::size_t length = 0;
  if (hexDecode(documentHex, &bytes, &length, 1) != kOk) return kTemplateRejected;
  const char* text = reinterpret_cast<const char*>(bytes);
  document = parseTemplate(text, std::strlen(text));
  std::free(bytes);
  if (!document) return kTemplateRejected;
  xpath = newSignatureXPathContext(document.get());
  if (!xpath) return kTemplateRejected;
  signature = xmlDocGetRootElement(document.get());
  dsig = signature->ns;
  return kOk;
}

// The signature's own elements go into the Signature that holds SignedInfo. That is the
// document element of an enveloping template; in a document that envelops its signature,
// adding them to the document element instead would change the signed content.
void SignatureCompletion::findSignatureElement(xmlNode* signedInfo) {
  xmlNode* parent = signedInfo->parent;
  if (isElementNamed(parent, kDsigNamespace, "Signature")) {
    signature = parent;
    dsig = parent->ns;
  }
}

int SignatureCompletion::examineTemplate() {
  xmlNode* signedInfo = firstSelected(xpath.get(), kFirstSignedInfo);
  if (signedInfo == nullptr) return kNodeNotFound;
  XmlDocPtr copy = standaloneCopy(signedInfo);
  if (!copy || engine.checkSchema(copy.get()) != kOk) return kTemplateRejected;
  const char* rule = commitment == Commitment::ProofOfReceipt ? kReceiptRule : kApprovalRule;
  if (firstSelected(xpath.get(), rule) == nullptr) return kTemplateRejected;
  if (!namesTheEnginesAlgorithms(signedInfo)) return kTemplateRejected;
  findSignatureElement(signedInfo);
  return kOk;
}

// QualifyingProperties/@Target names the Signature: by its own Id, or by one given here.
std::string SignatureCompletion::signatureTarget() {
  XmlCharPtr id(xmlGetNoNsProp(signature, xmlText("Id")));
  if (id) return "#" + std::string(reinterpret_cast<const char*>(id.get()));
  setAttribute(signature, "Id", ids.target.c_str());
  return "#" + ids.target;
}

int SignatureCompletion::addQualifyingProperties(const char* certificateText) {
  const std::string signingTime = signingTimeNow();
  SignerCertificate certificate;
  if (const int code = readSignerCertificate(certificateText, certificate); code != kOk) return code;
  if (!insertKeyInfo(signature, dsig, certificate)) return kTemplateRejected;
  const QualifyingPropertiesData data{ids, signatureTarget(), signingTime, certificate, commitmentTypeOf(commitment)};
  signedProperties = appendQualifyingProperties(signature, dsig, data);
  return signedProperties != nullptr ? kOk : kNodeNotFound;
}

int SignatureCompletion::referenceSignedProperties() {
  std::string canonical;
  if (!canonicalSubtree(document.get(), signedProperties, canonical) || canonical.empty()) return kTemplateRejected;
  XmlNodePtr reference(xmlNewNode(dsig, xmlText("Reference")));
  if (!reference) return kTemplateRejected;
  setAttribute(reference.get(), "Id", ids.reference.c_str());
  setAttribute(reference.get(), "Type", kSignedPropertiesTypeUri);
  setAttribute(reference.get(), "URI", ("#" + ids.signedProperties).c_str());
  setAttribute(addChild(reference.get(), dsig, "DigestMethod"), "Algorithm", kSha1DigestUri);
  addChild(reference.get(), dsig, "DigestValue", sha1Base64(canonical).c_str());

  xmlNode* emptyUriReference = firstSelected(xpath.get(), kEmptyUriReference);
  if (emptyUriReference == nullptr) return kNodeNotFound;
  xmlAddNextSibling(emptyUriReference, reference.release());
  return kOk;
}

int SignatureCompletion::signSignedInfo(const char* certificateText) {
  xmlNode* signedInfo = firstSelected(xpath.get(), kFirstSignedInfo);
  if (signedInfo == nullptr) return kNodeNotFound;
  std::string canonical;
  if (!canonicalSubtree(document.get(), signedInfo, canonical) || canonical.empty()) return kTemplateRejected;

  std::vector<unsigned char> signatureBytes;
  if (signWithCertificate(CryptoContext::process(), certificateText,
                          reinterpret_cast<const unsigned char*>(canonical.data()), canonical.size(),
                          signatureBytes) != kOk) {
    return kSigningRejected;
  }
  const std::string signatureBase64 = base64EncodeToString(signatureBytes.data(), signatureBytes.size(), PEM_NONE);
  // A template's own SignatureValue (a placeholder) gives way: a signature has exactly one.
  while (xmlNode* placeholder = firstChildElement(signature, kDsigNamespace, "SignatureValue")) {
    xmlUnlinkNode(placeholder);
    xmlFreeNode(placeholder);
  }
  xmlNode* signatureValue = addChild(signature, dsig, "SignatureValue", signatureBase64.c_str());
  setAttribute(signatureValue, "Id", ids.signatureValue.c_str());

  xmlNode* placedSignedInfo = firstSelected(xpath.get(), kSignatureSignedInfo);
  if (placedSignedInfo == nullptr) return kNodeNotFound;
  xmlAddNextSibling(placedSignedInfo, signatureValue);
  return kOk;
}

int SignatureCompletion::writeSignedDocument(std::string& signedDocumentHex) {
  std::string canonical;
  if (!canonicalDocument(document.get(), canonical) || canonical.empty()) return kTemplateRejected;
  // The tree is done with; letting it go now keeps large documents from peaking twice.
  xpath.reset();
  document.reset();
  char* hex = nullptr;
  if (hexEncode(reinterpret_cast<const unsigned char*>(canonical.data()), canonical.size(), &hex) != kOk) {
    return kTemplateRejected;
  }
  signedDocumentHex.assign(hex);
  std::free(hex);
  return kOk;
}
