// One owning handle type per libxml2 object the engine holds.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

#include <memory>

// Takes the free function as a template argument, so the deleter holds no state and each handle
// type names its own release call.
template <auto Free>
struct LibxmlDeleter {
  template <typename T>
  void operator()(T* object) const {
    Free(object);
  }
};

// A separate deleter, because xmlFree is a variable holding libxml2's current free function rather
// than a constant function, so it is read when the text is released instead of being fixed at
// compile time.
struct XmlCharFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

using XmlDocPtr = std::unique_ptr<xmlDoc, LibxmlDeleter<xmlFreeDoc>>;
using XmlParserCtxtPtr = std::unique_ptr<xmlParserCtxt, LibxmlDeleter<xmlFreeParserCtxt>>;
using XPathContextPtr = std::unique_ptr<xmlXPathContext, LibxmlDeleter<xmlXPathFreeContext>>;
using XPathObjectPtr = std::unique_ptr<xmlXPathObject, LibxmlDeleter<xmlXPathFreeObject>>;
using XmlCharPtr = std::unique_ptr<xmlChar, XmlCharFree>;
using SchemaPtr = std::unique_ptr<xmlSchema, LibxmlDeleter<xmlSchemaFree>>;
using SchemaParserCtxtPtr = std::unique_ptr<xmlSchemaParserCtxt, LibxmlDeleter<xmlSchemaFreeParserCtxt>>;
using SchemaValidCtxtPtr = std::unique_ptr<xmlSchemaValidCtxt, LibxmlDeleter<xmlSchemaFreeValidCtxt>>;

// Owns a node until it is linked into a tree.
using XmlNodePtr = std::unique_ptr<xmlNode, LibxmlDeleter<xmlFreeNode>>;
