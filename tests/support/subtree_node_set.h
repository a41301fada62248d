// The node set of an element's subtree as libxml2's canonicalization takes it: the element,
// its descendants, and their attributes and namespace nodes. A verifier computes a
// same-document reference or SignedInfo over it.
#pragma once

#include <libxml/tree.h>

inline bool isInsideSubtree(const xmlNode* node, const xmlNode* apex) {
  for (; node != nullptr; node = node->parent) {
    if (node == apex) return true;
  }
  return false;
}

// An xmlC14NIsVisibleCallback whose data is the apex.
inline int visibleInSubtree(void* apex, xmlNode* node, xmlNode* parent) {
  const auto* element = static_cast<const xmlNode*>(apex);
  if (node != nullptr && (node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE)) {
    return isInsideSubtree(node->type == XML_NAMESPACE_DECL ? parent : node->parent, element);
  }
  return isInsideSubtree(node, element);
}
