/*
 * Models a document subset as the subtree of an apex narrowed by filters, and feeds it to
 * libxml2's canonicalizer through a visibility callback. contains judges each node by its owning
 * element. The element must lie inside the apex subtree, comments must be allowed, and every
 * filter, in the order added, must let the node through. writeCanonicalNodeSet hands isVisible and
 * the NodeSet to xmlC14NExecute, and writeToSink streams the output into a CanonicalSink.
 * textContent walks the same set in document order for the base64 transform.
 */
#include "validation/node_set.h"

#include <libxml/c14n.h>

#include <string>

namespace {

bool isInsideSubtree(const xmlNode* node, const xmlNode* apex) {
  for (; node != nullptr; node = node->parent) {
    if (node == apex) return true;
  }
  return false;
}

// Whether the node or one of its ancestors was selected.
bool isUnderSelected(const void* node, const xmlNode* element, const std::unordered_set<const void*>& selected) {
  // The node itself is checked first, so an attribute or text node selected alone counts. Climbing
  // from its element then makes a selected element stand for everything it contains.
  if (selected.count(node) != 0) return true;
  for (const xmlNode* above = element; above != nullptr; above = above->parent) {
    if (selected.count(above) != 0) return true;
  }
  return false;
}

int isVisible(void* nodes, xmlNode* node, xmlNode* parent) {
  // libxml2 calls this for each node and namespace it considers; the opaque pointer is the NodeSet
  // given to xmlC14NExecute.
  return static_cast<const NodeSet*>(nodes)->contains(node, parent) ? 1 : 0;
}

int modeOf(CanonicalForm form) {
  switch (form) {
    case CanonicalForm::Inclusive11:
      return XML_C14N_1_1;
    case CanonicalForm::Exclusive:
      return XML_C14N_EXCLUSIVE_1_0;
    case CanonicalForm::Inclusive:
      break;
  }
  // Inclusive leaves the switch by break and gets C14N 1.0 here.
  return XML_C14N_1_0;
}

int writeToSink(void* sink, const char* buffer, int length) {
  static_cast<CanonicalSink*>(sink)->write(std::string_view(buffer, static_cast<std::size_t>(length)));
  // Returning the whole length tells libxml2 that every byte was taken.
  return length;
}

}  // namespace

NodeSet::NodeSet(xmlDoc* document, const xmlNode* apex, bool withComments)
    : document_(document), apex(apex), withComments(withComments) {}

void NodeSet::filter(std::vector<FilterStep> steps) { filters.push_back(std::move(steps)); }

bool NodeSet::passes(const std::vector<FilterStep>& steps, const void* node, const xmlNode* element) const {
  // Starts from the whole document, so the steps narrow or grow that. For example, [Intersect A,
  // Union B] keeps what lies under A plus what lies under B. A lone [Subtract S] keeps everything
  // outside S.
  bool in = true;
  for (const FilterStep& step : steps) {
    const bool selected = isUnderSelected(node, element, step.selected);
    switch (step.operation) {
      case SetOperation::Intersect:
        in = in && selected;
        break;
      case SetOperation::Subtract:
        in = in && !selected;
        break;
      case SetOperation::Union:
        in = in || selected;
        break;
    }
  }
  return in;
}

bool NodeSet::contains(const xmlNode* node, const xmlNode* parent) const {
  if (node == nullptr) return false;
  const bool namespaceNode = node->type == XML_NAMESPACE_DECL;
  // A namespace node's own fields are not a node's: it belongs to the element it was given with.
  const xmlNode* element = namespaceNode ? parent : node->type == XML_ATTRIBUTE_NODE ? node->parent : node;
  // Comments are refused before any other test when the set was made without them.
  if (!withComments && node->type == XML_COMMENT_NODE) return false;
  // The apex test uses the owning element, so the attributes and namespace nodes of elements
  // outside the subtree are out too.
  if (!isInsideSubtree(element, apex)) return false;
  for (const std::vector<FilterStep>& steps : filters) {
    // A namespace node is passed as null, so it is judged only through its element.
    if (!passes(steps, namespaceNode ? nullptr : node, element)) return false;
  }
  return true;
}

std::string NodeSet::textContent() const {
  std::string text;
  const xmlNode* node = apex;
  // Iterative depth-first walk in document order; entity references are not descended into.
  while (node != nullptr) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      // A null parent is enough here because a text node is never a namespace node.
      if (node->content != nullptr && contains(node, nullptr)) text += reinterpret_cast<const char*>(node->content);
    }
    if (node->children != nullptr && node->type != XML_ENTITY_REF_NODE) {
      node = node->children;
      continue;
    }
    while (node != nullptr && node != apex && node->next == nullptr) node = node->parent;
    node = node == nullptr || node == apex ? nullptr : node->next;
  }
  return text;
}

bool writeCanonicalNodeSet(const NodeSet& nodes, const Canonicalization& method, CanonicalSink& sink) {
  std::vector<xmlChar*> prefixes;
  std::vector<std::string> words = method.inclusivePrefixes;
  // An empty word stands for the default namespace. The pointers point into words, which must
  // outlive the xmlC14NExecute call below.
  for (std::string& word : words) prefixes.push_back(reinterpret_cast<xmlChar*>(word.empty() ? nullptr : word.data()));
  // libxml2 names the default namespace "#default" in the list.
  std::string defaultName = "#default";
  for (xmlChar*& prefix : prefixes) {
    if (prefix == nullptr) prefix = reinterpret_cast<xmlChar*>(defaultName.data());
  }
  // libxml2 reads the prefix list up to a null entry.
  prefixes.push_back(nullptr);
  xmlOutputBuffer* output = xmlOutputBufferCreateIO(writeToSink, nullptr, &sink, nullptr);
  if (output == nullptr) return false;
  const int written =
      xmlC14NExecute(nodes.document(), isVisible, const_cast<NodeSet*>(&nodes), modeOf(method.form),
                     method.form == CanonicalForm::Exclusive ? prefixes.data() : nullptr,
                     method.comments == Comments::With ? 1 : 0, output);
  const int closed = xmlOutputBufferClose(output);
  // Both results are checked, since closing flushes the buffer and a write failure can show only
  // then.
  return written >= 0 && closed >= 0;
}

bool writeCanonicalElement(xmlDoc* document, const xmlNode* element, const Canonicalization& method,
                           CanonicalSink& sink) {
  // An element's subtree with no filters, keeping comments only when the method asks for them.
  return writeCanonicalNodeSet(NodeSet(document, element, method.comments == Comments::With), method, sink);
}
