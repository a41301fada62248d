// Small steps of building the signature's elements. Text goes in as character data,
// never parsed for markup or entity references.
#pragma once

#include <libxml/tree.h>

inline const xmlChar* xmlText(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Building steps that remember a failure. libxml2 answers null when memory runs out, and some
// of its calls would drop a text or an attribute's value without saying so; these steps check
// every result, and a step on a parent that failed to appear fails too, so that one check at
// the end covers the whole build.
class TreeBuilding {
 public:
  // A new last child of `parent`, with `text` as content when given.
  xmlNode* child(xmlNode* parent, xmlNs* ns, const char* name, const char* text = nullptr) {
    if (parent == nullptr) return failure<xmlNode>();
    xmlNode* element = noted(xmlNewChild(parent, ns, xmlText(name), nullptr));
    if (element != nullptr && text != nullptr) addText(element, text);
    return element;
  }

  // A new element of no parent yet; the caller links or frees it.
  xmlNode* element(xmlNs* ns, const char* name) { return noted(xmlNewNode(ns, xmlText(name))); }

  void addText(xmlNode* element, const char* text) {
    xmlNode* node = element == nullptr ? nullptr : noted(xmlNewDocText(element->doc, xmlText(text)));
    if (node != nullptr && xmlAddChild(element, node) == nullptr) {
      xmlFreeNode(node);
      failed = true;
    }
  }

  void attribute(xmlNode* element, const char* name, const char* value) {
    xmlAttr* attribute = element == nullptr ? nullptr : xmlSetProp(element, xmlText(name), xmlText(value));
    if (attribute == nullptr || attribute->children == nullptr) failed = true;
  }

  xmlNs* namespaceOn(xmlNode* element, const char* uri, const char* prefix) {
    return element == nullptr ? failure<xmlNs>() : noted(xmlNewNs(element, xmlText(uri), xmlText(prefix)));
  }

  // Links `node` (owned by the caller until it is linked) by `link`, or notes the failure.
  template <typename Link>
  bool linked(xmlNode* node, Link link) {
    if (node != nullptr && link(node) != nullptr) return true;
    failed = true;
    return false;
  }

  template <typename T>
  T* noted(T* result) {
    if (result == nullptr) failed = true;
    return result;
  }

  bool ok() const { return !failed; }

 private:
  template <typename T>
  T* failure() {
    failed = true;
    return nullptr;
  }

  bool failed = false;
};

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
