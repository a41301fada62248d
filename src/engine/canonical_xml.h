// Canonical XML 1.0 (inclusive) of a whole document, or of one element's subtree where it
// stands in its document (as a verifier computes a reference or SignedInfo). Written by the
// engine in one pass, in time linear in the tree, into any sink: a text, a digest, hex output.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <string_view>

enum class Comments { Without, With };

// Receives the canonical text in pieces, in order.
class CanonicalSink {
 public:
  virtual ~CanonicalSink() = default;
  virtual void write(std::string_view piece) = 0;
};

// False when the tree cannot be written canonically (a relative namespace URI, a node kind
// canonical XML has no form for, a prefix used outside its declaration); the sink may then
// have received part of the text.
bool writeCanonicalDocument(const xmlDoc* document, Comments comments, CanonicalSink& sink);

// The subtree of `element` in the context of its document: the namespace declarations and
// xml: attributes in scope on the element are written on it.
bool writeCanonicalSubtree(const xmlNode* element, Comments comments, CanonicalSink& sink);

// The same into a text, without comments.
bool canonicalDocument(const xmlDoc* document, std::string& text);
bool canonicalSubtree(const xmlNode* element, std::string& text, Comments comments = Comments::Without);
