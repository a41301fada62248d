// Reading a signed document as the server tools do: no network, no messages, any size up to
// 2 GiB, and no document type declaration, so that no entity or defaulted attribute can make
// the tree say other than the document's bytes do.
#pragma once

#include <libxml/parser.h>

#include <string>

#include "engine/libxml_handles.h"

// What a reader notes as elements open and close.
class ParseWatcher {
 public:
  virtual ~ParseWatcher() = default;
  // After the element is made (the parser's node); a non-null answer refuses the document.
  virtual const char* started(xmlParserCtxt* parser, const xmlChar* localName, const xmlChar* uri) = 0;
  // Before the element is closed.
  virtual void ending(xmlParserCtxt* parser, const xmlChar* localName, const xmlChar* uri) = 0;
};

// The parsed document; an unusable-input failure saying why otherwise.
XmlDocPtr parseSignedDocument(const std::string& text, ParseWatcher* watcher = nullptr);
