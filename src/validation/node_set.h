// A document subset as XML-Signature's references and transforms make it (a same-document
// URI, the enveloped-signature transform, XPath Filter 2.0), and its canonical form written by
// libxml2's canonicalizer, which takes such subsets, streamed into a sink.
#pragma once

#include <libxml/tree.h>

#include <unordered_set>
#include <vector>

#include "engine/canonical_xml.h"

enum class SetOperation { Intersect, Subtract, Union };

// One XPath of a filter: the nodes it selected stand each for its whole subtree.
struct FilterStep {
  SetOperation operation;
  std::unordered_set<const void*> selected;
};

class NodeSet {
 public:
  // The subtree of `apex` (the whole document for the document node), comments only when
  // `withComments`.
  NodeSet(xmlDoc* document, const xmlNode* apex, bool withComments);

  // Keeps only what one filter lets through: the filter's set starts as the whole document
  // and each step, in order, intersects with, subtracts or adds its subtrees.
  void filter(std::vector<FilterStep> steps);

  // Whether the node is in the set; `parent` is the element of a namespace node.
  bool contains(const xmlNode* node, const xmlNode* parent) const;

  xmlDoc* document() const { return document_; }
  // Its text nodes' values in document order, as the base64 transform takes a node set.
  std::string textContent() const;

 private:
  bool passes(const std::vector<FilterStep>& steps, const void* node, const xmlNode* element) const;

  xmlDoc* document_;
  const xmlNode* apex;
  bool withComments;
  std::vector<std::vector<FilterStep>> filters;
};

// The canonical form of `nodes` with `method` into `sink`; false when libxml2 cannot write it.
bool writeCanonicalNodeSet(const NodeSet& nodes, const Canonicalization& method, CanonicalSink& sink);

// The canonical form of one element's subtree where it stands, comments as the method says.
bool writeCanonicalElement(xmlDoc* document, const xmlNode* element, const Canonicalization& method,
                           CanonicalSink& sink);
