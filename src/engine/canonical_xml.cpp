#include "engine/canonical_xml.h"

#include <libxml/c14n.h>
#include <libxml/xmlIO.h>

namespace {

int appendToString(void* target, const char* bytes, int length) {
  static_cast<std::string*>(target)->append(bytes, static_cast<std::size_t>(length));
  return length;
}

bool isInside(const xmlNode* node, const xmlNode* element) {
  for (; node != nullptr; node = node->parent) {
    if (node == element) return true;
  }
  return false;
}

// The document subset of an element: the element, its attributes, its namespace nodes and
// all its descendants.
int visibleInSubtree(void* element, xmlNode* node, xmlNode* parent) {
  const auto* apex = static_cast<const xmlNode*>(element);
  if (node != nullptr && (node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE)) {
    return isInside(node->type == XML_NAMESPACE_DECL ? parent : node->parent, apex) ? 1 : 0;
  }
  return isInside(node, apex) ? 1 : 0;
}

// Runs one canonicalisation into `text`, with the buffer closed on every path.
template <typename Write>
bool canonicalize(std::string& text, Write write) {
  text.clear();
  xmlOutputBufferPtr output = xmlOutputBufferCreateIO(appendToString, nullptr, &text, nullptr);
  if (output == nullptr) return false;
  const int result = write(output);
  const int closed = xmlOutputBufferClose(output);
  return result >= 0 && closed >= 0;
}

int executeC14n(xmlDoc* document, xmlC14NIsVisibleCallback visible, void* data, xmlOutputBuffer* output) {
  return xmlC14NExecute(document, visible, data, XML_C14N_1_0, nullptr, 0, output);
}

}  // namespace

bool canonicalDocument(xmlDoc* document, std::string& text) {
  return canonicalize(text, [&](xmlOutputBuffer* output) { return executeC14n(document, nullptr, nullptr, output); });
}

bool canonicalSubtree(xmlDoc* document, xmlNode* element, std::string& text) {
  return canonicalize(text,
                      [&](xmlOutputBuffer* output) { return executeC14n(document, visibleInSubtree, element, output); });
}

bool canonicalNodeSet(xmlDoc* document, xmlNodeSet* nodes, Comments comments, std::string& text) {
  if (nodes == nullptr) return false;
  return canonicalize(text, [&](xmlOutputBuffer* output) {
    return xmlC14NDocSaveTo(document, nodes, XML_C14N_1_0, nullptr, comments == Comments::With ? 1 : 0, output);
  });
}

XmlDocPtr standaloneCopy(const xmlNode* element) {
  XmlDocPtr copy(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  if (!copy || element == nullptr) return nullptr;
  xmlNode* root = xmlDocCopyNode(const_cast<xmlNode*>(element), copy.get(), 1);
  if (root == nullptr) return nullptr;
  xmlDocSetRootElement(copy.get(), root);
  return copy;
}
