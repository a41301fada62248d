/*
 * Parses a signed document with libxml2, wrapping the SAX2 element handlers. Each element start
 * and end runs the default tree-building handler and then an optional ParseWatcher, which can
 * refuse and so stop the parse; any document type declaration also refuses. ParseState, reached
 * through the parser's _private field, carries the watcher and the refusal reason. After the
 * parse, a refusal is reported before well-formedness, so its reason is not replaced by the
 * generic message.
 */
#include "validation/signed_document_parse.h"

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <cstdint>

#include "validation/check_failure.h"

namespace {

// NONET keeps the parser off the network, NOERROR and NOWARNING silence libxml2's own output, and
// HUGE lifts its size limits.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;

struct ParseState {
  ParseWatcher* watcher;
  const char* refusal = nullptr;
};

ParseState& stateOf(void* context) { return *static_cast<ParseState*>(static_cast<xmlParserCtxt*>(context)->_private); }

void refuse(void* context, const char* why) {
  stateOf(context).refusal = why;
  xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

void started(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
             const xmlChar** namespaces, int attributeCount, int defaultedCount, const xmlChar** attributes) {
  // The node is built first, so the watcher sees the element in place.
  xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                        attributes);
  ParseState& state = stateOf(context);
  if (state.watcher == nullptr) return;
  if (const char* refusal = state.watcher->started(static_cast<xmlParserCtxt*>(context), localName, uri)) {
    refuse(context, refusal);
  }
}

void ending(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
  ParseState& state = stateOf(context);
  // The watcher runs while the element is still open.
  if (state.watcher != nullptr) state.watcher->ending(static_cast<xmlParserCtxt*>(context), localName, uri);
  xmlSAX2EndElementNs(context, localName, prefix, uri);
}

// Any DOCTYPE stops the parse as soon as it is seen.
void refuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  refuse(context, "the document has a document type declaration");
}

}  // namespace

XmlDocPtr parseSignedDocument(const std::string& text, ParseWatcher* watcher) {
  // Keeps the later cast to int from overflowing.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) failUnusableInput("the document is larger than 2 GiB");
  XmlParserCtxtPtr parser(xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size())));
  if (!parser) failService("libxml2 could not start a parse");
  xmlCtxtUseOptions(parser.get(), kParseOptions);
  ParseState state{watcher};
  // state lives on this stack frame, which outlasts xmlParseDocument.
  parser->_private = &state;
  parser->sax->startElementNs = started;
  parser->sax->endElementNs = ending;
  parser->sax->internalSubset = refuseDocumentType;
  xmlParseDocument(parser.get());
  XmlDocPtr document(parser->myDoc);
  // The document is detached so that freeing the parser context does not free it too.
  parser->myDoc = nullptr;
  // A stopped parse also clears wellFormed, so the refusal is checked first to keep its reason.
  if (state.refusal != nullptr) failUnusableInput(state.refusal);
  if (!document || !parser->wellFormed) failUnusableInput("the document is not well-formed XML");
  return document;
}
