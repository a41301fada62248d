/*
 * Follows one ds:Reference through XML-Signature reference processing and checks its digest.
 * dereference turns the URI into a Data value: a NodeSet for same-document URIs, or octets read
 * from the file that the URL map names. applyTransform moves that value through each Transform in
 * order. The enveloped-signature and XPath Filter 2.0 transforms narrow the NodeSet, and a
 * canonicalization wraps it as CanonicalNodes. Base64 turns the value into octets.
 * writeReferenceOctets writes the final value into a sink, and checkReference passes a DigestSink
 * so that canonical output is hashed as it streams.
 */
#include "validation/reference_processing.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstring>
#include <variant>

#include "engine/canonicalization_method.h"
#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "platform/linux/base64_text.h"
#include "platform/whole_files.h"
#include "validation/digest_methods.h"
#include "validation/digest_sink.h"
#include "validation/node_set.h"
#include "validation/validation_problem.h"
#include "validation/xades_elements.h"

namespace {

constexpr char kEnvelopedSignatureUri[] = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
constexpr char kXPathFilter2Uri[] = "http://www.w3.org/2002/06/xmldsig-filter2";
// An XPath of a document's transform may not take more steps than this (libxml2 counts them).
constexpr unsigned long kXPathOperationLimit = 50'000'000;

// A transform's input and output: a node set, a canonicalized node set not written yet (so
// that a large one streams into the digest), or octets.
struct CanonicalNodes {
  // Once data holds this wrapper, nodesFor refuses any later node-set transform, because the value
  // is no longer a NodeSet.
  NodeSet nodes;
  Canonicalization method;
};
using Data = std::variant<NodeSet, CanonicalNodes, std::string>;

[[noreturn]] void failReference(const xmlNode* reference, const std::string& why) {
  failValidation(ProblemKind::Format, "the Reference " + referenceName(reference) + " " + why);
}

const xmlNode* idTarget(const ReferenceContext& context, const xmlNode* reference, const std::string& id) {
  // Ambiguity is tested before lookup, so a duplicated Id fails even though find might return one
  // of its elements.
  if (context.ids.isAmbiguous(id)) failReference(reference, "names the Id \"" + id + "\", which more than one element has");
  const xmlNode* element = context.ids.find(id);
  if (element == nullptr) failReference(reference, "names the Id \"" + id + "\", which no element has");
  return element;
}

// The Id an XPointer of XML-Signature names: #xpointer(id('ID')) or #xpointer(id("ID")).
std::string xpointerId(const std::string& pointer) {
  // Both quote styles are tried. The size test requires at least one character between the quotes.
  // For example, "xpointer(id('a'))" has 17 characters against 13 + 3, giving substr(13, 1) = "a".
  for (const char* quote : {"'", "\""}) {
    const std::string start = std::string("xpointer(id(") + quote;
    const std::string end = std::string(quote) + "))";
    if (pointer.rfind(start, 0) == 0 && pointer.size() > start.size() + end.size() &&
        pointer.compare(pointer.size() - end.size(), end.size(), end) == 0) {
      return pointer.substr(start.size(), pointer.size() - start.size() - end.size());
    }
  }
  return {};
}

std::string fileBytes(const ReferenceContext& context, const xmlNode* reference, const std::string& uri) {
  const auto mapped = context.urls.find(uri);
  // A URI not starting with # is looked up exactly as written in the map; nothing is fetched.
  if (mapped == context.urls.end()) {
    failValidation(ProblemKind::Unresolvable, "the Reference " + referenceName(reference) +
                                                  " is outside the document: map it to a file with --url-map URL FILE");
  }
  std::string bytes;
  if (!readWholeFile(mapped->second, bytes)) failReference(reference, "is mapped to " + mapped->second + ", which cannot be read");
  return bytes;
}

Data dereference(const ReferenceContext& context, const xmlNode* reference) {
  // A missing URI attribute is refused, while an empty URI is accepted and means the whole
  // document.
  if (xmlHasProp(const_cast<xmlNode*>(reference), xmlText("URI")) == nullptr) failReference(reference, "has no URI");
  const std::string uri = attributeOf(reference, "URI");
  auto* wholeDocument = reinterpret_cast<const xmlNode*>(context.document);
  // An empty URI and a bare #id drop comments, while both xpointer forms keep them (the
  // constructor's third argument).
  if (uri.empty()) return NodeSet(context.document, wholeDocument, false);
  if (uri[0] != '#') return fileBytes(context, reference, uri);
  const std::string fragment = uri.substr(1);
  if (fragment == "xpointer(/)") return NodeSet(context.document, wholeDocument, true);
  if (fragment.rfind("xpointer(", 0) == 0) {
    const std::string id = xpointerId(fragment);
    if (id.empty()) failReference(reference, "uses an XPointer other than #xpointer(/) and #xpointer(id('ID'))");
    return NodeSet(context.document, idTarget(context, reference, id), true);
  }
  return NodeSet(context.document, idTarget(context, reference, fragment), false);
}

NodeSet& nodesFor(Data& data, const xmlNode* reference, const std::string& algorithm) {
  // Transforms that work on XML need a NodeSet; octets or an already chosen canonicalization end
  // processing here.
  if (auto* nodes = std::get_if<NodeSet>(&data)) return *nodes;
  failReference(reference, "applies " + algorithm + " to octets, not to XML");
}

void registerNamespacesInScope(xmlXPathContext* xpath, xmlDoc* document, xmlNode* element) {
  // Prefixes in scope at the XPath element become usable in its expression. The default namespace
  // has no prefix and is not registered.
  xmlNs** namespaces = xmlGetNsList(document, element);
  for (xmlNs** ns = namespaces; ns != nullptr && *ns != nullptr; ++ns) {
    if ((*ns)->prefix != nullptr) xmlXPathRegisterNs(xpath, (*ns)->prefix, (*ns)->href);
  }
  // Only the array is freed; its entries are the document's own namespaces.
  xmlFree(namespaces);
}

FilterStep evaluateFilterStep(xmlDoc* document, xmlNode* xpathElement, const xmlNode* reference) {
  const std::string operation = attributeOf(xpathElement, "Filter");
  // The step starts as intersect, so Filter="intersect" keeps it and any other unknown word fails
  // the reference.
  FilterStep step{SetOperation::Intersect, {}};
  if (operation == "subtract") {
    step.operation = SetOperation::Subtract;
  } else if (operation == "union") {
    step.operation = SetOperation::Union;
  } else if (operation != "intersect") {
    failReference(reference, "has an XPath filter whose Filter is neither intersect, subtract nor union");
  }
  XPathContextPtr xpath(xmlXPathNewContext(document));
  if (!xpath) throw std::bad_alloc();
  // Bounds the evaluation's work, so that a costly expression stops with a refusal instead of
  // running on.
  xpath->opLimit = kXPathOperationLimit;
  xpath->error = [](void*, xmlError*) {};  // the refusal below says what failed
  registerNamespacesInScope(xpath.get(), document, xpathElement);
  XmlCharPtr expression(xmlNodeGetContent(xpathElement));
  XPathObjectPtr result(expression ? xmlXPathEvalExpression(expression.get(), xpath.get()) : nullptr);
  if (!result || result->type != XPATH_NODESET) {
    failReference(reference, "has an XPath filter that does not give a node set: " +
                                 std::string(expression ? reinterpret_cast<const char*>(expression.get()) : ""));
  }
  for (int i = 0; result->nodesetval != nullptr && i < result->nodesetval->nodeNr; ++i) {
    const xmlNode* node = result->nodesetval->nodeTab[i];
    // Namespace nodes in the result are left out; NodeSet::contains judges those only through
    // their element.
    if (node->type != XML_NAMESPACE_DECL) step.selected.insert(node);
  }
  return step;
}

void applyXPathFilter(Data& data, xmlNode* transform, const ReferenceContext& context, const xmlNode* reference) {
  NodeSet& nodes = nodesFor(data, reference, "an XPath filter");
  std::vector<FilterStep> steps;
  for (xmlNode* child = transform->children; child != nullptr; child = child->next) {
    if (isElementNamed(child, kXPathFilter2Uri, "XPath")) steps.push_back(evaluateFilterStep(context.document, child, reference));
  }
  // A filter transform with no XPath child is refused rather than treated as leaving the set
  // unchanged.
  if (steps.empty()) failReference(reference, "has an XPath filter without an XPath");
  // All XPath children of one transform form a single filter, combined in order, and that filter
  // must pass on top of the earlier ones.
  nodes.filter(std::move(steps));
}

std::string octetsOf(Data& data, const xmlNode* reference) {
  // The octets are moved out, leaving data's string empty; the only caller replaces data right
  // after.
  if (auto* octets = std::get_if<std::string>(&data)) return std::move(*octets);
  TextSink text;
  if (auto* canonical = std::get_if<CanonicalNodes>(&data)) {
    if (!writeCanonicalNodeSet(canonical->nodes, canonical->method, text)) failReference(reference, "cannot be canonicalized");
    return std::move(text.text);
  }
  // A plain node set gives its text nodes' values.
  return std::get<NodeSet>(data).textContent();
}

void applyTransform(Data& data, xmlNode* transform, const ReferenceContext& context, const xmlNode* reference) {
  const std::string algorithm = attributeOf(transform, "Algorithm");
  if (algorithm == kEnvelopedSignatureUri) {
    // Subtracts the whole subtree of the context's ds:Signature from the set.
    nodesFor(data, reference, "the enveloped-signature transform").filter({{SetOperation::Subtract, {context.signature}}});
  } else if (algorithm == kXPathFilter2Uri) {
    applyXPathFilter(data, transform, context, reference);
  } else if (algorithm == kBase64TransformUri) {
    // A node set is read as its text. Canonical nodes are written out first, and octets are taken
    // as they are.
    const std::string text = std::holds_alternative<NodeSet>(data) ? std::get<NodeSet>(data).textContent() : octetsOf(data, reference);
    std::string bytes = decodeBase64Text(text);
    // An empty result from non-empty text counts as a decoding failure; empty text simply gives
    // empty octets.
    if (bytes.empty() && !text.empty()) failReference(reference, "applies the base64 transform to text that is not base64");
    data = std::move(bytes);
  } else if (const std::optional<Canonicalization> method = canonicalizationNamed(transform)) {
    // Tried only after the named algorithms. The current NodeSet is copied into the wrapper, and
    // the wrapper then replaces data.
    data = CanonicalNodes{nodesFor(data, reference, algorithm), *method};
  } else {
    failReference(reference, "has a transform this tool does not know: " + algorithm);
  }
}

}  // namespace

std::string referenceName(const xmlNode* reference) {
  const std::string id = attributeOf(reference, "Id");
  // For example, URI "#a" with Id "r1" gives URI="#a" (Id "r1"), and without an Id just URI="#a".
  return "URI=\"" + attributeOf(reference, "URI") + "\"" + (id.empty() ? "" : " (Id \"" + id + "\")");
}

void writeReferenceOctets(const ReferenceContext& context, const xmlNode* reference, CanonicalSink& sink) {
  Data data = dereference(context, reference);
  // Only the first Transforms child counts, and within it only Transform elements, applied in
  // document order.
  const xmlNode* transforms = firstChildElement(const_cast<xmlNode*>(reference), kDsigNamespace, "Transforms");
  for (xmlNode* transform = transforms != nullptr ? transforms->children : nullptr; transform != nullptr;
       transform = transform->next) {
    if (isElementNamed(transform, kDsigNamespace, "Transform")) applyTransform(data, transform, context, reference);
  }
  bool written = true;
  if (auto* nodes = std::get_if<NodeSet>(&data)) {
    // A node set for which no canonicalization was named is written with a default-made
    // Canonicalization.
    written = writeCanonicalNodeSet(*nodes, Canonicalization{}, sink);
  } else if (auto* canonical = std::get_if<CanonicalNodes>(&data)) {
    written = writeCanonicalNodeSet(canonical->nodes, canonical->method, sink);
  } else {
    // Octets go to the sink unchanged.
    sink.write(std::get<std::string>(data));
  }
  if (!written) failReference(reference, "cannot be canonicalized");
}

void checkReference(const ReferenceContext& context, const xmlNode* reference) {
  auto* element = const_cast<xmlNode*>(reference);
  const xmlNode* method = firstChildElement(element, kDsigNamespace, "DigestMethod");
  const xmlNode* value = firstChildElement(element, kDsigNamespace, "DigestValue");
  const EVP_MD* digest = method != nullptr ? digestMethodNamed(attributeOf(method, "Algorithm")) : nullptr;
  // An unknown algorithm, a missing DigestMethod and a missing DigestValue are all refused with
  // the same message.
  if (digest == nullptr || value == nullptr) failReference(reference, "names no digest method this tool knows");
  DigestSink sink(digest);
  writeReferenceOctets(context, reference, sink);
  // The digest of everything that writeReferenceOctets streamed into the sink.
  const std::vector<unsigned char> computed = sink.finish();
  XmlCharPtr given(xmlNodeGetContent(value));
  const std::string expected = decodeBase64Text(given ? reinterpret_cast<const char*>(given.get()) : "");
  // Lengths are compared first, so memcmp only ever compares equal sizes; a value of the wrong
  // length fails as a changed digest.
  if (expected.size() != computed.size() || std::memcmp(expected.data(), computed.data(), computed.size()) != 0) {
    failValidation(ProblemKind::Hash, "the digest of the Reference " + referenceName(reference) +
                                          " does not match what it references: the signed content has changed");
  }
}
