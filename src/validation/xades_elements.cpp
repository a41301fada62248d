/*
 * Helpers that navigate a parsed XAdES signature: they find its qualifying properties, its signed
 * signature properties, SigningTime and KeyInfo certificates, read attributes, text and base64
 * content, and list every ds:Signature in a document. Most of them accept a null element and
 * return null or an empty value, so lookups chain without checks in between. Only unreadable
 * KeyInfo certificates raise a Format problem.
 */
#include "validation/xades_elements.h"

#include "encoding/utc_time_text.h"
#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "platform/linux/base64_text.h"
#include "validation/validation_problem.h"

const xmlNode* childElement(const xmlNode* parent, const char* namespaceUri, const char* localName) {
  // A null parent gives null, so calls like childElement(childElement(a, ...), ...) need no check
  // in between.
  return parent != nullptr ? firstChildElement(const_cast<xmlNode*>(parent), namespaceUri, localName) : nullptr;
}

// Without recursion: documents may be deep.
std::vector<const xmlNode*> signaturesOf(const xmlDoc* document) {
  // A depth-first walk using children, next and parent links, so very deep documents cannot
  // exhaust the stack. Signatures nested in other signatures are found after their parent.
  std::vector<const xmlNode*> found;
  const xmlNode* node = xmlDocGetRootElement(document);
  while (node != nullptr) {
    if (isElementNamed(node, kDsigNamespace, "Signature")) found.push_back(node);
    // Descends into any node that has children, not only elements.
    if (node->children != nullptr) {
      node = node->children;
      continue;
    }
    while (node != nullptr && node->next == nullptr) node = node->parent;
    if (node != nullptr) node = node->next;
  }
  return found;
}

std::string attributeOf(const xmlNode* element, const char* name) {
  // xmlGetNoNsProp matches only attributes without a namespace, so a prefixed attribute such as
  // x:Id is not returned. XmlCharPtr frees the copy libxml2 allocates.
  XmlCharPtr value(element != nullptr ? xmlGetNoNsProp(const_cast<xmlNode*>(element), xmlText(name)) : nullptr);
  return value ? reinterpret_cast<const char*>(value.get()) : "";
}

std::string textOf(const xmlNode* element) {
  // xmlNodeGetContent joins the text of all descendants, so markup inside the element contributes
  // its text too.
  XmlCharPtr text(element != nullptr ? xmlNodeGetContent(element) : nullptr);
  return text ? reinterpret_cast<const char*>(text.get()) : "";
}

std::string idOf(const xmlNode* element) { return attributeOf(element, "Id"); }

const xmlNode* qualifyingPropertiesOf(const xmlNode* signature) {
  // The first ds:Object that holds a QualifyingProperties wins; Objects without one are passed
  // over.
  for (const xmlNode* object = signature->children; object != nullptr; object = object->next) {
    if (!isElementNamed(object, kDsigNamespace, "Object")) continue;
    if (const xmlNode* properties = childElement(object, kXadesNamespace, "QualifyingProperties")) return properties;
  }
  return nullptr;
}

const xmlNode* signedSignaturePropertiesOf(const xmlNode* signature) {
  // A missing link anywhere in the chain gives null, because childElement passes null through.
  const xmlNode* signedProperties = childElement(qualifyingPropertiesOf(signature), kXadesNamespace, "SignedProperties");
  return childElement(signedProperties, kXadesNamespace, "SignedSignatureProperties");
}

std::string base64Content(const xmlNode* element) {
  const XmlCharPtr content(xmlNodeGetContent(element));
  return decodeBase64Text(content ? reinterpret_cast<const char*>(content.get()) : "");
}

// Reads every X509Certificate of every X509Data in document order. One unreadable certificate
// fails the whole call instead of being skipped, and a signature without KeyInfo gives an empty
// list.
std::vector<X509Ptr> keyInfoCertificates(const xmlNode* signature) {
  std::vector<X509Ptr> certificates;
  const xmlNode* keyInfo = childElement(signature, kDsigNamespace, "KeyInfo");
  for (const xmlNode* data = keyInfo != nullptr ? keyInfo->children : nullptr; data != nullptr; data = data->next) {
    if (!isElementNamed(data, kDsigNamespace, "X509Data")) continue;
    for (const xmlNode* item = data->children; item != nullptr; item = item->next) {
      if (!isElementNamed(item, kDsigNamespace, "X509Certificate")) continue;
      const std::string der = base64Content(item);
      const auto* in = reinterpret_cast<const unsigned char*>(der.data());
      X509Ptr certificate(d2i_X509(nullptr, &in, static_cast<long>(der.size())));
      if (!certificate) failValidation(ProblemKind::Format, "a certificate in the signature's KeyInfo cannot be read");
      certificates.push_back(std::move(certificate));
    }
  }
  return certificates;
}

std::string signingTimeTextOf(const xmlNode* signature) {
  const std::string text = textOf(childElement(signedSignaturePropertiesOf(signature), kXadesNamespace, "SigningTime"));
  constexpr char kBlanks[] = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  // Trims spaces, tabs, CR and LF from both ends. For " x\t", first is 1 and the last non-blank is
  // 1, giving a length of 1 and the text "x"; text made only of blanks gives empty.
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::optional<long long> signingTimeOf(const xmlNode* signature) {
  const std::string text = signingTimeTextOf(signature);
  // Empty text gives no value without parsing; otherwise the result is whatever xmlDateTimeSeconds
  // returns.
  return text.empty() ? std::nullopt : xmlDateTimeSeconds(text);
}
