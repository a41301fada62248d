/*
 * Parses the signed document while a parse watcher records the byte offsets of the XAdES
 * QualifyingProperties, UnsignedProperties and UnsignedSignatureProperties elements, then picks
 * one signature and finds those elements in the tree. The offsets are keyed by tree node, so new
 * unsigned properties can be spliced into the original text at a node's position. The prefixes
 * bound where the additions go decide how new elements are named. The constructor runs the parse
 * and then findSignature, and after that the tree, the span map and the prefixes stay fixed.
 */
#include "extend/signature_document.h"

#include <libxml/parserInternals.h>
#include <openssl/evp.h>

#include <cstring>

#include "engine/canonical_xml.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "validation/check_failure.h"
#include "validation/digest_sink.h"
#include "validation/kept_values.h"
#include "validation/node_set.h"
#include "validation/signed_document_parse.h"
#include "validation/validation_problem.h"
#include "validation/xades_elements.h"

namespace {

// Only these three XAdES elements can receive additions; any other name, another namespace or a
// null URI gets no span.
bool isSpanned(const xmlChar* localName, const xmlChar* uri) {
  if (uri == nullptr || std::strcmp(reinterpret_cast<const char*>(uri), kXadesNamespace) != 0) return false;
  const char* name = reinterpret_cast<const char*>(localName);
  return std::strcmp(name, "QualifyingProperties") == 0 || std::strcmp(name, "UnsignedProperties") == 0 ||
         std::strcmp(name, "UnsignedSignatureProperties") == 0;
}

// Notes where the elements that receive unsigned properties sit in the bytes; refuses a
// document in another encoding than UTF-8, whose bytes the additions could not be spliced into.
class SpanWatcher : public ParseWatcher {
 public:
  explicit SpanWatcher(std::unordered_map<const xmlNode*, ElementSpan>& spans) : spans(spans) {}

  const char* started(xmlParserCtxt* parser, const xmlChar* localName, const xmlChar* uri) override {
    // A converter on the input means the consumed-byte counts refer to bytes in another encoding,
    // so they would not line up with offsets in the text.
    if (parser->input->buf != nullptr && parser->input->buf->encoder != nullptr) return "the document is not in UTF-8";
    // parser->node is the element just made for this start tag, and the offset read now becomes
    // its startTagClose.
    if (isSpanned(localName, uri) && parser->node != nullptr) spans[parser->node].startTagClose = position(parser);
    return nullptr;
  }
  void ending(xmlParserCtxt* parser, const xmlChar* localName, const xmlChar* uri) override {
    // The offset here lies just past the end tag or "/>", which appendedInside relies on.
    if (isSpanned(localName, uri) && parser->node != nullptr) spans[parser->node].end = position(parser);
  }

 private:
  static std::size_t position(xmlParserCtxt* parser) { return static_cast<std::size_t>(xmlByteConsumed(parser)); }

  std::unordered_map<const xmlNode*, ElementSpan>& spans;
};

bool insideAnotherSignature(const xmlNode* signature) {
  // Every ancestor is checked, so a counter-signature nested at any depth is not top-level.
  for (const xmlNode* above = signature->parent; above != nullptr; above = above->parent) {
    if (isElementNamed(above, kDsigNamespace, "Signature")) return true;
  }
  return false;
}

// The signature named by its Id, or the document's one top-level signature: counter-signatures
// are extended only when named.
const xmlNode* chosenSignature(const std::vector<const xmlNode*>& signatures, const std::string& signatureId) {
  // With an Id, a nested signature may match too; the first match in the given order wins, and no
  // match fails even when a top-level signature exists.
  if (!signatureId.empty()) {
    for (const xmlNode* signature : signatures) {
      if (idOf(signature) == signatureId) return signature;
    }
    failUnusableInput("the document has no ds:Signature with Id \"" + signatureId + "\"");
  }
  std::vector<const xmlNode*> topLevel;
  std::string ids;
  for (const xmlNode* signature : signatures) {
    if (insideAnotherSignature(signature)) continue;
    topLevel.push_back(signature);
    // Two top-level signatures with Ids A and B build ids as "A", "B" for the message.
    ids += (ids.empty() ? "\"" : ", \"") + idOf(signature) + "\"";
  }
  if (topLevel.empty()) failUnusableInput("the document has no ds:Signature");
  if (topLevel.size() > 1) {
    failUnusableInput("the document has more than one ds:Signature (Ids " + ids + "); name one with --signature ID");
  }
  return topLevel.front();
}

std::string prefixInScope(xmlDoc* document, const xmlNode* element, const char* namespaceUri);

std::string prefixOf(const xmlNs* ns) {
  // The result carries its colon, for example "xades:", so callers can put it straight before a
  // local name; no prefix or a default namespace gives "".
  return ns != nullptr && ns->prefix != nullptr ? reinterpret_cast<const char*>(ns->prefix) + std::string(":") : "";
}

std::string prefixInScope(xmlDoc* document, const xmlNode* element, const char* namespaceUri) {
  // The search walks from `element` up through its ancestors, so a binding made below
  // QualifyingProperties is found.
  return prefixOf(xmlSearchNsByHref(document, const_cast<xmlNode*>(element), reinterpret_cast<const xmlChar*>(namespaceUri)));
}

// The element's name as the document writes it, its own prefix included.
std::string writtenName(const xmlNode* element) {
  return prefixOf(element->ns) + reinterpret_cast<const char*>(element->name);
}

// `text` with `content` added as the last child of `element`, whose bytes are at `span`; an
// empty-element tag is opened, and closed with its own name.
std::string appendedInside(const std::string& text, const xmlNode* element, const ElementSpan& span,
                           const std::string& content) {
  const std::string qualifiedName = writtenName(element);
  // span.end lies just past the element, so the two bytes before it read "/>" only for an
  // empty-element tag.
  const bool selfClosed = span.end >= 2 && text.compare(span.end - 2, 2, "/>") == 0;
  if (selfClosed) {
    // An empty-element tag <x:P/> ending at offset 100 becomes "<x:P" with ">", the content and
    // "</x:P>" added, followed by the text from offset 100 on.
    return text.substr(0, span.end - 2) + ">" + content + "</" + qualifiedName + ">" + text.substr(span.end);
  }
  // The last '<' before the end is the start of the end tag, so the content goes just before it.
  const std::size_t endTag = text.rfind('<', span.end - 1);
  return text.substr(0, endTag) + content + text.substr(endTag);
}

}  // namespace

SignatureDocument::SignatureDocument(std::string documentText, const std::string& signatureId)
    : text(std::move(documentText)) {
  SpanWatcher watcher(spans);
  document = parseSignedDocument(text, &watcher);
  findSignature(signatureId);
}

void SignatureDocument::findSignature(const std::string& signatureId) {
  const xmlNode* signature = chosenSignature(signaturesOf(document.get()), signatureId);
  signatureElement = signature;
  // A signature is accepted only with a ds:SignatureValue, QualifyingProperties and
  // SignedProperties; either unsigned container may be absent.
  if (childElement(signature, kDsigNamespace, "SignatureValue") == nullptr) failUnusableInput("the signature has no ds:SignatureValue");
  qualifyingProperties = qualifyingPropertiesOf(signature);
  if (qualifyingProperties == nullptr) failUnusableInput("the signature has no XAdES QualifyingProperties");
  const xmlNode* signedProperties = childElement(qualifyingProperties, kXadesNamespace, "SignedProperties");
  if (signedProperties == nullptr) failUnusableInput("the signature's QualifyingProperties have no SignedProperties");
  unsignedProperties = childElement(qualifyingProperties, kXadesNamespace, "UnsignedProperties");
  unsignedSignatureProperties = childElement(unsignedProperties, kXadesNamespace, "UnsignedSignatureProperties");
  // New elements take the prefixes in scope where they go: one may be bound anew below
  // QualifyingProperties.
  const xmlNode* insertion = unsignedSignatureProperties != nullptr ? unsignedSignatureProperties
                             : unsignedProperties != nullptr        ? unsignedProperties
                                                                    : qualifyingProperties;
  // An empty xades141Prefix or dsigPrefix makes the start-tag builders declare the namespace on
  // the new element.
  xadesPrefix = prefixInScope(document.get(), insertion, kXadesNamespace);
  dsigPrefix = prefixInScope(document.get(), insertion, kDsigNamespace);
  xades141Prefix = prefixInScope(document.get(), insertion, kXades141Namespace);
}

std::vector<X509Ptr> SignatureDocument::carriedCertificates() const {
  // KeyInfo's certificates come first and the kept values' follow; duplicates are not removed
  // here.
  std::vector<X509Ptr> certificates = keyInfoCertificates(signatureElement);
  for (X509Ptr& certificate : keptValues(signatureElement).certificates) certificates.push_back(std::move(certificate));
  return certificates;
}

std::string SignatureDocument::dsigStartTag(const char* localName) const {
  // The tag is left open for attributes and '>': a prefix "dsig:" gives
  // "<dsig:CanonicalizationMethod".
  if (!dsigPrefix.empty()) return "<" + dsigPrefix + localName;
  return std::string("<ds:") + localName + " xmlns:ds=\"" + kDsigNamespace + "\"";
}

std::string SignatureDocument::xades141StartTag(const char* localName) const {
  if (!xades141Prefix.empty()) return "<" + xades141Prefix + localName;
  return std::string("<") + kXades141Prefix + ":" + localName + " xmlns:" + kXades141Prefix + "=\"" + kXades141Namespace + "\"";
}

std::string SignatureDocument::xades141EndTag(const char* localName) const {
  // The end tag makes the same prefix choice as xades141StartTag, so both name the element alike.
  return "</" + (xades141Prefix.empty() ? std::string(kXades141Prefix) + ":" : xades141Prefix) + localName + ">";
}

bool SignatureDocument::hasUnsignedProperty(const char* localName) const {
  return childElement(unsignedSignatureProperties, kXadesNamespace, localName) != nullptr;
}

std::string SignatureDocument::withUnsignedSignatureProperties(const std::string& properties) const {
  const std::string signatureProperties = xadesName("UnsignedSignatureProperties");
  // An existing UnsignedSignatureProperties takes the properties at its end.
  if (unsignedSignatureProperties != nullptr) {
    return appendedInside(text, unsignedSignatureProperties, spans.at(unsignedSignatureProperties), properties);
  }
  const std::string wrapped = "<" + signatureProperties + ">" + properties + "</" + signatureProperties + ">";
  if (unsignedProperties != nullptr) {
    // UnsignedSignatureProperties comes first among the unsigned properties.
    const ElementSpan& span = spans.at(unsignedProperties);
    // startTagClose points at '>' for an ordinary start tag and at '/' for "/>"; the latter is
    // opened by appendedInside, which puts the wrapped properties first because the element is
    // empty.
    if (text[span.startTagClose] != '>') return appendedInside(text, unsignedProperties, span, wrapped);
    // The wrapped properties go straight after the '>' of UnsignedProperties' start tag, ahead of
    // any unsigned properties already there.
    return text.substr(0, span.startTagClose + 1) + wrapped + text.substr(span.startTagClose + 1);
  }
  // With neither container, a whole UnsignedProperties holding the new UnsignedSignatureProperties
  // is appended at the end of QualifyingProperties.
  const std::string unsignedName = xadesName("UnsignedProperties");
  return appendedInside(text, qualifyingProperties, spans.at(qualifyingProperties),
                        "<" + unsignedName + ">" + wrapped + "</" + unsignedName + ">");
}
