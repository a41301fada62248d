// Canonical XML 1.0 (inclusive) of a whole document, of one element's subtree where it
// stands in its document (as a verifier computes a reference or SignedInfo), or of a
// document restricted to a node set.
#pragma once

#include <string>

#include "engine/libxml_handles.h"

enum class Comments { Without, With };

// False when canonicalisation fails.
bool canonicalDocument(xmlDoc* document, std::string& text);

// The subtree of `element` in the context of its document: namespace declarations and xml:
// attributes in scope on the element are written on it.
bool canonicalSubtree(xmlDoc* document, xmlNode* element, std::string& text);

bool canonicalNodeSet(xmlDoc* document, xmlNodeSet* nodes, Comments comments, std::string& text);

// A deep copy of `element` as the root of a document of its own, declaring the inherited
// namespaces that its subtree uses.
XmlDocPtr standaloneCopy(const xmlNode* element);
