// The elements of a document by their Id ("Id", "ID", "id" or xml:id), as same-document
// references name them. An Id given twice answers nothing: a reference to it could be made
// to point at other content than the signer saw.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <unordered_map>

class ElementIndex {
 public:
  explicit ElementIndex(const xmlDoc* document);

  // The one element with this Id; null when none has it, or more than one.
  const xmlNode* find(const std::string& id) const;
  bool isAmbiguous(const std::string& id) const;

 private:
  std::unordered_map<std::string, const xmlNode*> elements;
};
