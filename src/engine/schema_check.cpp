#include "engine/schema_check.h"

#include "engine/canonical_xml.h"
#include "engine/libxml_call_scope.h"
#include "engine/sign_engine.h"
#include "engine/signature_uris.h"
#include "engine/template_parser.h"
#include "engine/xades_schema.h"
#include "engine/xml_building.h"
#include "result_codes.h"

namespace {

// The first message is what support needs; `context` says whether it was noted.
void noteFirstValidityMessage(void* context, xmlErrorPtr error) {
  bool& noted = *static_cast<bool*>(context);
  if (noted || error == nullptr) return;
  noteLibxmlError("schema", *error);
  noted = true;
}

// The first SignedInfo of the signature namespace in document order, or null.
const xmlNode* firstSignedInfo(const xmlNode* root) {
  long depth = 0;
  for (const xmlNode* node = root; node != nullptr; node = nextElement(node, root, depth)) {
    if (isElementNamed(node, kDsigNamespace, "SignedInfo")) return node;
  }
  return nullptr;
}

// Declares on `copy` every namespace in scope at `element`, the nearest declaration of a prefix
// first, as the copy's root needs them all.
void declareNamespacesInScope(TreeBuilding& tree, const xmlNode* element, xmlNode* copy) {
  for (const xmlNode* holder = element; holder != nullptr && holder->type == XML_ELEMENT_NODE; holder = holder->parent) {
    for (const xmlNs* ns = holder->nsDef; ns != nullptr; ns = ns->next) {
      if (xmlSearchNs(copy->doc, copy, ns->prefix) == nullptr) tree.noted(xmlNewNs(copy, ns->href, ns->prefix));
    }
  }
}

// The namespace of `prefix` in scope at `copy`, where the original had one.
void setNamespaceLike(TreeBuilding& tree, const xmlNs* original, xmlNode* copy) {
  if (original != nullptr) xmlSetNs(copy, tree.noted(xmlSearchNs(copy->doc, copy, original->prefix)));
}

void copyAttributes(TreeBuilding& tree, const xmlNode* from, xmlNode* to) {
  for (xmlAttr* attribute = from->properties; attribute != nullptr; attribute = attribute->next) {
    XmlCharPtr value(tree.noted(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute))));
    xmlNs* ns = attribute->ns != nullptr ? tree.noted(xmlSearchNs(to->doc, to, attribute->ns->prefix)) : nullptr;
    if (value) tree.noted(xmlNewNsProp(to, ns, attribute->name, value.get()));
  }
}

// What a parsed template's elements hold (entities are expanded, DTDs refused).
bool isCopied(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE || node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE ||
         node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE;
}

xmlNode* copyOfLeaf(const xmlNode* node, xmlDoc* doc) {
  switch (node->type) {
    case XML_TEXT_NODE:
      return xmlNewDocText(doc, node->content);
    case XML_CDATA_SECTION_NODE:
      return xmlNewCDataBlock(doc, node->content, xmlStrlen(node->content));
    case XML_COMMENT_NODE:
      return xmlNewDocComment(doc, node->content);
    case XML_PI_NODE:
      return xmlNewDocPI(doc, node->name, node->content);
    default:
      return nullptr;
  }
}

// Copies the attributes and children of `from` into `to`, node by node, each linked as soon
// as it is made: whatever fails, the copy's document holds all that was made.
void copyContent(TreeBuilding& tree, const xmlNode* from, xmlNode* to) {
  copyAttributes(tree, from, to);
  for (const xmlNode* child = from->children; child != nullptr && tree.ok(); child = child->next) {
    if (!isCopied(child)) continue;
    const bool element = child->type == XML_ELEMENT_NODE;
    xmlNode* copy = element ? xmlNewDocNode(to->doc, nullptr, child->name, nullptr) : copyOfLeaf(child, to->doc);
    if (!tree.linked(copy, [to](xmlNode* node) { return xmlAddChild(to, node); })) {
      xmlFreeNode(copy);
      return;
    }
    if (!element) continue;
    for (const xmlNs* ns = child->nsDef; ns != nullptr; ns = ns->next) tree.noted(xmlNewNs(copy, ns->href, ns->prefix));
    setNamespaceLike(tree, child->ns, copy);
    copyContent(tree, child, copy);
  }
}

// A copy of `element` as the root of a document of its own: what the schema sees is the
// element alone, without the attributes it would inherit where it stands. Made node by node:
// libxml2 2.9's deep copy loses what it made when an allocation fails.
XmlDocPtr standaloneCopy(const xmlNode* element, TreeBuilding& tree) {
  XmlDocPtr copy(tree.noted(xmlNewDoc(xmlText("1.0"))));
  xmlNode* root = copy ? tree.noted(xmlNewDocNode(copy.get(), nullptr, element->name, nullptr)) : nullptr;
  if (root == nullptr) return nullptr;
  xmlDocSetRootElement(copy.get(), root);
  declareNamespacesInScope(tree, element, root);
  setNamespaceLike(tree, element->ns, root);
  copyContent(tree, element, root);
  return tree.ok() ? std::move(copy) : nullptr;
}

}  // namespace

int checkSignedInfoSchema(const xmlNode* signedInfo) {
  const LibxmlCallScope scope;
  xmlSchema* schema = nullptr;
  if (const int code = xadesSchema(schema); code != kOk) return code;
  SchemaValidCtxtPtr validation(xmlSchemaNewValidCtxt(schema));
  if (!validation) return kValidationContextFailed;
  // libxml2 hands out a context it could not finish; validating with it would crash.
  if (scope.ranOutOfMemory()) return kOutOfMemory;
  bool messageNoted = false;
  xmlSchemaSetValidStructuredErrors(validation.get(), noteFirstValidityMessage, &messageNoted);

  TreeBuilding tree;
  XmlDocPtr copy = standaloneCopy(signedInfo, tree);
  if (!tree.ok()) return kOutOfMemory;
  std::string canonical;
  const Canonicalization withComments{CanonicalForm::Inclusive, Comments::With, {}};
  if (!copy || !canonicalSubtree(xmlDocGetRootElement(copy.get()), canonical, withComments)) return kSchemaInvalid;
  XmlDocPtr reparsed;
  if (const int code = parseCanonicalText(canonical, reparsed); code != kOk) return code;
  // libxml2 2.9 can lose a name for want of memory without a word: what it read must give the
  // same text back.
  std::string readBack;
  if (!canonicalSubtree(xmlDocGetRootElement(reparsed.get()), readBack, withComments) || readBack != canonical) {
    return kOutOfMemory;
  }
  return xmlSchemaValidateDoc(validation.get(), reparsed.get()) == 0 ? kOk : kSchemaInvalid;
}

int SignEngine::checkSchema(xmlDoc* document) {
  if (document == nullptr) return kMissingArgument;
  const xmlNode* signedInfo = firstSignedInfo(xmlDocGetRootElement(document));
  if (signedInfo == nullptr) return kSchemaInvalid;
  return checkSignedInfoSchema(signedInfo);
}
