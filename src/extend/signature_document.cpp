#include "encoding/utc_time_text.h"
#include "extend/signature_document.h"

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <openssl/evp.h>

#include <cstring>

#include "engine/canonical_xml.h"
#include "engine/signature_uris.h"
#include "extend/extend_failure.h"
#include "platform/linux/base64_text.h"

namespace {

// No network, no messages, documents of any size; a document type declaration is refused
// by the handler below, so no entity can move text away from where its bytes are.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;

struct ParseNotes {
  std::unordered_map<const xmlNode*, ElementSpan>& spans;
  const char* refusal = nullptr;
};

ParseNotes& notesOf(void* context) { return *static_cast<ParseNotes*>(static_cast<xmlParserCtxt*>(context)->_private); }

void refuse(void* context, const char* why) {
  notesOf(context).refusal = why;
  xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

bool isSpanned(const xmlChar* localName, const xmlChar* uri) {
  if (uri == nullptr || std::strcmp(reinterpret_cast<const char*>(uri), kXadesNamespace) != 0) return false;
  const char* name = reinterpret_cast<const char*>(localName);
  return std::strcmp(name, "QualifyingProperties") == 0 || std::strcmp(name, "UnsignedProperties") == 0 ||
         std::strcmp(name, "UnsignedSignatureProperties") == 0;
}

std::size_t position(void* context) { return static_cast<std::size_t>(xmlByteConsumed(static_cast<xmlParserCtxt*>(context))); }

void noteStart(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
               const xmlChar** namespaces, int attributeCount, int defaultedCount, const xmlChar** attributes) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  if (parser->input->buf != nullptr && parser->input->buf->encoder != nullptr) {
    refuse(context, "the document is not in UTF-8");
    return;
  }
  xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                        attributes);
  if (isSpanned(localName, uri) && parser->node != nullptr) notesOf(context).spans[parser->node].startTagClose = position(context);
}

void noteEnd(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  if (isSpanned(localName, uri) && parser->node != nullptr) notesOf(context).spans[parser->node].end = position(context);
  xmlSAX2EndElementNs(context, localName, prefix, uri);
}

void refuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  refuse(context, "the document has a document type declaration");
}

bool isElement(const xmlNode* node, const char* namespaceUri, const char* localName) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
         std::strcmp(reinterpret_cast<const char*>(node->ns->href), namespaceUri) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0;
}

const xmlNode* childElement(const xmlNode* parent, const char* namespaceUri, const char* localName) {
  if (parent == nullptr) return nullptr;
  for (const xmlNode* child = parent->children; child != nullptr; child = child->next) {
    if (isElement(child, namespaceUri, localName)) return child;
  }
  return nullptr;
}

// Every ds:Signature of the document, without recursion (documents may be deep).
std::vector<const xmlNode*> signaturesOf(const xmlDoc* document) {
  std::vector<const xmlNode*> found;
  const xmlNode* node = xmlDocGetRootElement(document);
  while (node != nullptr) {
    if (isElement(node, kDsigNamespace, "Signature")) found.push_back(node);
    if (node->children != nullptr) {
      node = node->children;
      continue;
    }
    while (node != nullptr && node->next == nullptr) node = node->parent;
    if (node != nullptr) node = node->next;
  }
  return found;
}

std::string idOf(const xmlNode* element) {
  XmlCharPtr id(xmlGetNoNsProp(const_cast<xmlNode*>(element), reinterpret_cast<const xmlChar*>("Id")));
  return id ? reinterpret_cast<const char*>(id.get()) : "";
}

bool insideAnotherSignature(const xmlNode* signature) {
  for (const xmlNode* above = signature->parent; above != nullptr; above = above->parent) {
    if (isElement(above, kDsigNamespace, "Signature")) return true;
  }
  return false;
}

// The signature named by its Id, or the document's one top-level signature: counter-signatures
// are extended only when named.
const xmlNode* chosenSignature(const std::vector<const xmlNode*>& signatures, const std::string& signatureId) {
  if (!signatureId.empty()) {
    for (const xmlNode* signature : signatures) {
      if (idOf(signature) == signatureId) return signature;
    }
    failNotExtendable("the document has no ds:Signature with Id \"" + signatureId + "\"");
  }
  std::vector<const xmlNode*> topLevel;
  std::string ids;
  for (const xmlNode* signature : signatures) {
    if (insideAnotherSignature(signature)) continue;
    topLevel.push_back(signature);
    ids += (ids.empty() ? "\"" : ", \"") + idOf(signature) + "\"";
  }
  if (topLevel.empty()) failNotExtendable("the document has no ds:Signature");
  if (topLevel.size() > 1) {
    failNotExtendable("the document has more than one ds:Signature (Ids " + ids + "); name one with --signature ID");
  }
  return topLevel.front();
}

const xmlNode* qualifyingPropertiesOf(const xmlNode* signature) {
  for (const xmlNode* object = signature->children; object != nullptr; object = object->next) {
    if (!isElement(object, kDsigNamespace, "Object")) continue;
    if (const xmlNode* properties = childElement(object, kXadesNamespace, "QualifyingProperties")) return properties;
  }
  return nullptr;
}

// The bytes of an element's base64 text; empty when it is not base64.
Der base64ContentOf(const xmlNode* element) {
  const XmlCharPtr content(xmlNodeGetContent(element));
  const std::string bytes = decodeBase64Text(content ? reinterpret_cast<const char*>(content.get()) : "");
  return Der(bytes.begin(), bytes.end());
}

std::string prefixOf(const xmlNs* ns) {
  return ns != nullptr && ns->prefix != nullptr ? reinterpret_cast<const char*>(ns->prefix) + std::string(":") : "";
}

class DigestSink : public CanonicalSink {
 public:
  explicit DigestSink(const EVP_MD* digest) : context(EVP_MD_CTX_new()) {
    if (!context || EVP_DigestInit_ex(context.get(), digest, nullptr) != 1) failService("the digest cannot be made");
  }
  void write(std::string_view piece) override { EVP_DigestUpdate(context.get(), piece.data(), piece.size()); }
  Der finish() {
    Der value(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), value.data(), &length);
    value.resize(length);
    return value;
  }

 private:
  EvpMdCtxPtr context;
};

// The element's name as the document writes it, its own prefix included.
std::string writtenName(const xmlNode* element) {
  return prefixOf(element->ns) + reinterpret_cast<const char*>(element->name);
}

// `text` with `content` added as the last child of `element`, whose bytes are at `span`; an
// empty-element tag is opened, and closed with its own name.
std::string appendedInside(const std::string& text, const xmlNode* element, const ElementSpan& span,
                           const std::string& content) {
  const std::string qualifiedName = writtenName(element);
  const bool selfClosed = span.end >= 2 && text.compare(span.end - 2, 2, "/>") == 0;
  if (selfClosed) {
    return text.substr(0, span.end - 2) + ">" + content + "</" + qualifiedName + ">" + text.substr(span.end);
  }
  const std::size_t endTag = text.rfind('<', span.end - 1);
  return text.substr(0, endTag) + content + text.substr(endTag);
}

}  // namespace

SignatureDocument::SignatureDocument(std::string documentText, const std::string& signatureId)
    : text(std::move(documentText)) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) failNotExtendable("the document is larger than 2 GiB");
  XmlParserCtxtPtr parser(xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size())));
  if (!parser) failService("libxml2 could not start a parse");
  xmlCtxtUseOptions(parser.get(), kParseOptions);
  ParseNotes notes{spans};
  parser->_private = &notes;
  parser->sax->startElementNs = noteStart;
  parser->sax->endElementNs = noteEnd;
  parser->sax->internalSubset = refuseDocumentType;
  xmlParseDocument(parser.get());
  document.reset(parser->myDoc);
  parser->myDoc = nullptr;
  if (notes.refusal != nullptr) failNotExtendable(notes.refusal);
  if (!document || !parser->wellFormed) failNotExtendable("the document is not well-formed XML");
  findSignature(signatureId);
}

void SignatureDocument::findSignature(const std::string& signatureId) {
  const xmlNode* signature = chosenSignature(signaturesOf(document.get()), signatureId);
  signatureValue = childElement(signature, kDsigNamespace, "SignatureValue");
  if (signatureValue == nullptr) failNotExtendable("the signature has no ds:SignatureValue");
  keyInfo = childElement(signature, kDsigNamespace, "KeyInfo");
  qualifyingProperties = qualifyingPropertiesOf(signature);
  if (qualifyingProperties == nullptr) failNotExtendable("the signature has no XAdES QualifyingProperties");
  const xmlNode* signedProperties = childElement(qualifyingProperties, kXadesNamespace, "SignedProperties");
  if (signedProperties == nullptr) failNotExtendable("the signature's QualifyingProperties have no SignedProperties");
  signedSignatureProperties = childElement(signedProperties, kXadesNamespace, "SignedSignatureProperties");
  unsignedProperties = childElement(qualifyingProperties, kXadesNamespace, "UnsignedProperties");
  unsignedSignatureProperties = childElement(unsignedProperties, kXadesNamespace, "UnsignedSignatureProperties");
  // New elements take the prefixes in scope where they go: one may be bound anew below
  // QualifyingProperties.
  auto* insertion = const_cast<xmlNode*>(unsignedSignatureProperties != nullptr ? unsignedSignatureProperties
                                         : unsignedProperties != nullptr        ? unsignedProperties
                                                                                : qualifyingProperties);
  xadesPrefix = prefixOf(xmlSearchNsByHref(document.get(), insertion, reinterpret_cast<const xmlChar*>(kXadesNamespace)));
  dsigPrefix = prefixOf(xmlSearchNsByHref(document.get(), insertion, reinterpret_cast<const xmlChar*>(kDsigNamespace)));
}

Der SignatureDocument::signatureValueDigest(const EVP_MD* digest) const {
  DigestSink sink(digest);
  if (!writeCanonicalSubtree(signatureValue, Canonicalization{}, sink)) {
    failNotExtendable("the signature value cannot be written in Canonical XML");
  }
  return sink.finish();
}

std::optional<long long> SignatureDocument::signingTime() const {
  const xmlNode* time = childElement(signedSignatureProperties, kXadesNamespace, "SigningTime");
  if (time == nullptr) return std::nullopt;
  XmlCharPtr text(xmlNodeGetContent(time));
  return text ? xmlDateTimeSeconds(reinterpret_cast<const char*>(text.get())) : std::nullopt;
}

std::vector<X509Ptr> SignatureDocument::keyInfoCertificates() const {
  std::vector<X509Ptr> certificates;
  for (const xmlNode* data = keyInfo != nullptr ? keyInfo->children : nullptr; data != nullptr; data = data->next) {
    if (!isElement(data, kDsigNamespace, "X509Data")) continue;
    for (const xmlNode* item = data->children; item != nullptr; item = item->next) {
      if (!isElement(item, kDsigNamespace, "X509Certificate")) continue;
      const Der der = base64ContentOf(item);
      const unsigned char* in = der.data();
      X509Ptr certificate(d2i_X509(nullptr, &in, static_cast<long>(der.size())));
      if (!certificate) failNotExtendable("a certificate in the signature's KeyInfo cannot be read");
      certificates.push_back(std::move(certificate));
    }
  }
  return certificates;
}

Der SignatureDocument::firstTimeStampToken() const {
  const xmlNode* stamp = childElement(unsignedSignatureProperties, kXadesNamespace, "SignatureTimeStamp");
  const xmlNode* token = childElement(stamp, kXadesNamespace, "EncapsulatedTimeStamp");
  return token != nullptr ? base64ContentOf(token) : Der();
}

std::string SignatureDocument::dsigStartTag(const char* localName) const {
  if (!dsigPrefix.empty()) return "<" + dsigPrefix + localName;
  return std::string("<ds:") + localName + " xmlns:ds=\"" + kDsigNamespace + "\"";
}

bool SignatureDocument::hasUnsignedProperty(const char* localName) const {
  return childElement(unsignedSignatureProperties, kXadesNamespace, localName) != nullptr;
}

std::string SignatureDocument::withUnsignedSignatureProperties(const std::string& properties) const {
  const std::string signatureProperties = xadesName("UnsignedSignatureProperties");
  if (unsignedSignatureProperties != nullptr) {
    return appendedInside(text, unsignedSignatureProperties, spans.at(unsignedSignatureProperties), properties);
  }
  const std::string wrapped = "<" + signatureProperties + ">" + properties + "</" + signatureProperties + ">";
  if (unsignedProperties != nullptr) {
    // UnsignedSignatureProperties comes first among the unsigned properties.
    const ElementSpan& span = spans.at(unsignedProperties);
    if (text[span.startTagClose] != '>') return appendedInside(text, unsignedProperties, span, wrapped);
    return text.substr(0, span.startTagClose + 1) + wrapped + text.substr(span.startTagClose + 1);
  }
  const std::string unsignedName = xadesName("UnsignedProperties");
  return appendedInside(text, qualifyingProperties, spans.at(qualifyingProperties),
                        "<" + unsignedName + ">" + wrapped + "</" + unsignedName + ">");
}
