// Canonical XML 1.0 (inclusive) of a whole document, or one element's subtree where it stands
// in its document (as a verifier computes a reference or SignedInfo) in Canonical XML 1.0 or
// 1.1 or exclusive canonicalization. Written by the engine in one pass, in time linear in the
// tree, into any sink: a text, a digest, hex output.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class Comments { Without, With };

// The forms differ only in what a subtree takes from outside it: inclusive 1.0 every
// namespace and xml: attribute in scope, 1.1 the same but xml:id and with xml:base resolved,
// exclusive only the namespaces the subtree uses (and the listed prefixes).
enum class CanonicalForm { Inclusive, Inclusive11, Exclusive };

struct Canonicalization {
  CanonicalForm form = CanonicalForm::Inclusive;
  Comments comments = Comments::Without;
  // Exclusive form: prefixes rendered as the inclusive form would ("" for the default namespace).
  std::vector<std::string> inclusivePrefixes;
};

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

// The subtree of `element` in the context of its document: what the form takes from the
// element's ancestors is written on it.
bool writeCanonicalSubtree(const xmlNode* element, const Canonicalization& method, CanonicalSink& sink);

// The same into a text; the document without comments.
bool canonicalDocument(const xmlDoc* document, std::string& text);
bool canonicalSubtree(const xmlNode* element, std::string& text, const Canonicalization& method = {});
