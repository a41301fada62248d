// Small steps of building the signature's elements. Text goes in as character data,
// never parsed for markup or entity references.
#pragma once

#include <libxml/tree.h>

inline const xmlChar* xmlText(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// A new last child of `parent`, with `text` as content when given.
inline xmlNode* addChild(xmlNode* parent, xmlNs* ns, const char* name, const char* text = nullptr) {
  return xmlNewTextChild(parent, ns, xmlText(name), text == nullptr ? nullptr : xmlText(text));
}

inline void setAttribute(xmlNode* element, const char* name, const char* value) {
  xmlSetProp(element, xmlText(name), xmlText(value));
}

// Whether the attribute (without a namespace) is present with exactly this value.
inline bool attributeEquals(xmlNode* element, const char* name, const char* value) {
  xmlChar* actual = xmlGetNoNsProp(element, xmlText(name));
  const bool equal = actual != nullptr && xmlStrEqual(actual, xmlText(value));
  xmlFree(actual);
  return equal;
}

// Whether the node is an element with this local name in the namespace `namespaceUri`.
inline bool isElementNamed(const xmlNode* node, const char* namespaceUri, const char* name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
         xmlStrEqual(node->ns->href, xmlText(namespaceUri)) && xmlStrEqual(node->name, xmlText(name));
}

// The first child element with this local name in the namespace `namespaceUri`, or null.
inline xmlNode* firstChildElement(xmlNode* parent, const char* namespaceUri, const char* name) {
  for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
    if (isElementNamed(child, namespaceUri, name)) return child;
  }
  return nullptr;
}

// The element after `node` in document order, within the subtree of `root`, or null; `depth`
// counts the levels the step goes down (up is negative).
inline xmlNode* nextElement(const xmlNode* node, const xmlNode* root, long& depth) {
  if (xmlNode* child = xmlFirstElementChild(const_cast<xmlNode*>(node))) {
    ++depth;
    return child;
  }
  while (node != root && xmlNextElementSibling(const_cast<xmlNode*>(node)) == nullptr) {
    node = node->parent;
    --depth;
  }
  return node == root ? nullptr : xmlNextElementSibling(const_cast<xmlNode*>(node));
}
