/*
 * Wraps a libxml2 tree and an XPath context in which the ds, xades and ec prefixes are bound, and
 * answers string, string-list and first-node questions on it. Both constructors bind the prefixes,
 * but a document that failed to parse gets no context, and parsed() is false. signatureAlone
 * deep-copies one Signature into a fresh document, declares the namespaces it inherited from its
 * ancestors, and strips its UnsignedProperties before returning it.
 */
#include "signed_document.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace {

// The list xmlGetNsList allocates; the namespaces in it stay the document's.
struct NsListFree {
  void operator()(xmlNs** list) const { xmlFree(list); }
};
using XmlNsListPtr = std::unique_ptr<xmlNs*, NsListFree>;

}  // namespace

SignedDocument::SignedDocument(const char* file)
    : document(xmlReadFile(file, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_HUGE)) {
  bindPrefixes();
}

SignedDocument::SignedDocument(XmlDocPtr parsed) : document(std::move(parsed)) { bindPrefixes(); }

void SignedDocument::bindPrefixes() {
  if (!document) return;
  context.reset(xmlXPathNewContext(document.get()));
  xmlXPathRegisterNs(context.get(), BAD_CAST "ds", BAD_CAST "http://www.w3.org/2000/09/xmldsig#");
  xmlXPathRegisterNs(context.get(), BAD_CAST "xades", BAD_CAST "http://uri.etsi.org/01903/v1.3.2#");
  xmlXPathRegisterNs(context.get(), BAD_CAST "ec", BAD_CAST "http://www.w3.org/2001/10/xml-exc-c14n#");
}

std::string SignedDocument::text(const std::string& expression) const {
  // A failed evaluation gives the empty string, and a numeric result is cast to text, so a count
  // of 3 becomes "3".
  XPathObjectPtr result(xmlXPathEvalExpression(BAD_CAST expression.c_str(), context.get()));
  XmlCharPtr value(result ? xmlXPathCastToString(result.get()) : nullptr);
  return value ? reinterpret_cast<const char*>(value.get()) : "";
}

std::vector<std::string> SignedDocument::texts(const std::string& expression) const {
  XPathObjectPtr result(xmlXPathEvalExpression(BAD_CAST expression.c_str(), context.get()));
  std::vector<std::string> values;
  // A result that is not a node set, such as a number or a string, gives an empty vector.
  const xmlNodeSet* nodes = result && result->type == XPATH_NODESET ? result->nodesetval : nullptr;
  for (int i = 0; nodes != nullptr && i < nodes->nodeNr; ++i) {
    XmlCharPtr value(xmlXPathCastNodeToString(nodes->nodeTab[i]));
    values.emplace_back(value ? reinterpret_cast<const char*>(value.get()) : "");
  }
  return values;
}

xmlNode* SignedDocument::node(const std::string& expression) const {
  XPathObjectPtr result(xmlXPathEvalExpression(BAD_CAST expression.c_str(), context.get()));
  const xmlNodeSet* nodes = result && result->type == XPATH_NODESET ? result->nodesetval : nullptr;
  // The first node in the set, which libxml2 keeps in document order.
  return nodes != nullptr && nodes->nodeNr > 0 ? nodes->nodeTab[0] : nullptr;
}

SignedDocument SignedDocument::signatureAlone(const std::string& id) const {
  xmlNode* signature = node("//ds:Signature[@Id='" + id + "']");
  // A missing signature, or an Id containing a quote, gives a document that is not parsed(), which
  // run reports as an unknown Id.
  if (signature == nullptr || id.find('\'') != std::string::npos) return SignedDocument(XmlDocPtr());
  XmlDocPtr alone(xmlNewDoc(BAD_CAST "1.0"));
  // The 1 makes the copy recursive, so the whole Signature subtree comes along.
  xmlNode* root = xmlDocCopyNode(signature, alone.get(), 1);
  if (root == nullptr) return SignedDocument(XmlDocPtr());
  xmlDocSetRootElement(alone.get(), root);
  // xmlGetNsList lists every namespace in scope at the Signature, ancestors included, so a ds
  // prefix declared on an enclosing element still resolves in the copy.
  XmlNsListPtr inScope(xmlGetNsList(document.get(), signature));
  for (xmlNs** ns = inScope.get(); ns != nullptr && *ns != nullptr; ++ns) {
    if (xmlSearchNs(alone.get(), root, (*ns)->prefix) == nullptr) xmlNewNs(root, (*ns)->href, (*ns)->prefix);
  }
  SignedDocument result(std::move(alone));
  // node returns only the first match, so the loop runs until no UnsignedProperties is left. It
  // asks the result's own context, and each node is unlinked before it is freed.
  while (xmlNode* unsignedProperties = result.node("/ds:Signature/ds:Object/xades:QualifyingProperties/xades:UnsignedProperties")) {
    xmlUnlinkNode(unsignedProperties);
    xmlFreeNode(unsignedProperties);
  }
  return result;
}
