// A signed document parsed for XPath questions, with "ds" and "xades" bound.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "engine/libxml_handles.h"

class SignedDocument {
 public:
  explicit SignedDocument(const char* file);
  explicit SignedDocument(XmlDocPtr parsed);
  bool parsed() const { return document != nullptr; }
  xmlDoc* tree() const { return document.get(); }

  // The string value of the expression.
  std::string text(const std::string& expression) const;
  // The string values of the nodes the expression selects.
  std::vector<std::string> texts(const std::string& expression) const;
  // The first node the expression selects, or null.
  xmlNode* node(const std::string& expression) const;

  // The signature whose Id is `id`, alone in a document of its own, so that every question is
  // about it: the namespace declarations in scope where it stands are carried onto it, and its
  // unsigned properties (with the counter-signatures in them), which its signature does not
  // cover, are left out. Not parsed() when the document has no such signature.
  SignedDocument signatureAlone(const std::string& id) const;

 private:
  void bindPrefixes();

  XmlDocPtr document;
  XPathContextPtr context;
};

// Where the checks look: the first Signature's SignedInfo.
inline constexpr char kSignedInfo[] = "(//ds:Signature)[1]/ds:SignedInfo";
