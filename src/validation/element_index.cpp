/*
 * Indexes a document's elements by Id-like attribute value in one non-recursive pre-order walk,
 * then answers lookups; an Id found on two different elements is kept as a null entry, so find
 * gives nothing and isAmbiguous can tell it from an absent Id.
 */
#include "validation/element_index.h"

#include <cstring>

namespace {

bool isIdAttribute(const xmlAttr* attribute) {
  const char* name = reinterpret_cast<const char*>(attribute->name);
  if (attribute->ns != nullptr) {
    return std::strcmp(name, "id") == 0 &&
           std::strcmp(reinterpret_cast<const char*>(attribute->ns->href), "http://www.w3.org/XML/1998/namespace") == 0;
  }
  // Without a namespace any of the three spellings counts; a namespaced attribute counts only as
  // xml:id.
  return std::strcmp(name, "Id") == 0 || std::strcmp(name, "ID") == 0 || std::strcmp(name, "id") == 0;
}

std::string valueOf(const xmlAttr* attribute) {
  const xmlNode* text = attribute->children;
  // Only the attribute's first text child is read; with none the value is empty.
  return text != nullptr && text->content != nullptr ? reinterpret_cast<const char*>(text->content) : "";
}

}  // namespace

ElementIndex::ElementIndex(const xmlDoc* document) {
  // Iterative: documents may be deep.
  const xmlNode* node = xmlDocGetRootElement(document);
  while (node != nullptr) {
    if (node->type == XML_ELEMENT_NODE) {
      for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
        if (!isIdAttribute(attribute)) continue;
        const auto [entry, added] = elements.emplace(valueOf(attribute), node);
        // One element carrying the Id twice stays indexed; a second element with it nulls the
        // entry for good, since later ones find it already present.
        if (!added && entry->second != node) entry->second = nullptr;
      }
    }
    if (node->children != nullptr && node->type == XML_ELEMENT_NODE) {
      node = node->children;
      continue;
    }
    while (node != nullptr && node->next == nullptr) node = node->parent;
    if (node != nullptr) node = node->next;
  }
}

const xmlNode* ElementIndex::find(const std::string& id) const {
  const auto found = elements.find(id);
  return found != elements.end() ? found->second : nullptr;
}

bool ElementIndex::isAmbiguous(const std::string& id) const {
  const auto found = elements.find(id);
  return found != elements.end() && found->second == nullptr;
}
