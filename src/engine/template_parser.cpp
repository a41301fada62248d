#include "engine/template_parser.h"

#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "encoding/hex_codec.h"
#include "engine/libxml_call_scope.h"
#include "engine/markup_scan.h"
#include "engine/template_encoding.h"
#include "engine/template_hex.h"
#include "engine/template_limits.h"
#include "result_codes.h"

namespace {

// Default attributes completed, no network, no messages; entities never get declared, so
// XML_PARSE_NOENT has none to expand but the predefined ones and character references.
constexpr int kTemplateOptions = XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_NONET | XML_PARSE_NOERROR |
                                 XML_PARSE_NOWARNING | XML_PARSE_HUGE;
constexpr int kCanonicalTextOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;

// What the handlers below note about one parse, through the parser's _private pointer.
struct ParseState {
  bool refused = false;
  bool outOfMemory = false;  // libxml2 overwrites errNo with the errors that follow
  bool errorNoted = false;   // the first error is what support needs
};

ParseState& stateOf(void* context) {
  return *static_cast<ParseState*>(static_cast<xmlParserCtxt*>(context)->_private);
}

// Stand in for the SAX handlers that would declare an entity: the parse stops there.
void refuseDeclaration(void* context) {
  stateOf(context).refused = true;
  xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

// Errors are not shown (the options say so); only running out of memory is noted.
void noteError(void* context, xmlError* error) {
  if (error == nullptr) return;
  ParseState& state = stateOf(context);
  if (!state.errorNoted) noteLibxmlError("parsing", *error);
  state.errorNoted = true;
  if (error->code != XML_ERR_NO_MEMORY) return;
  state.outOfMemory = true;
  noteLibxmlMemoryFailure();
}

void refuseEntityDeclaration(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  refuseDeclaration(context);
}

void refuseUnparsedEntityDeclaration(void* context, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
  refuseDeclaration(context);
}

struct TextReader {
  std::string_view rest;

  static int read(void* context, char* buffer, int length) {
    auto& reader = *static_cast<TextReader*>(context);
    const std::size_t count = std::min(reader.rest.size(), static_cast<std::size_t>(length));
    std::memcpy(buffer, reader.rest.data(), count);
    reader.rest.remove_prefix(count);
    return static_cast<int>(count);
  }
};

bool namesSomethingOutside(const xmlDoc* document) {
  const xmlDtd* dtd = document->intSubset;
  return document->extSubset != nullptr ||
         (dtd != nullptr && (dtd->ExternalID != nullptr || dtd->SystemID != nullptr));
}

// Who wrote the text: a page, or the engine (namespace-well-formed, canonical).
enum class TextOrigin { Page, Engine };

// Parses what `read` gives from `source`, piece by piece.
int parse(xmlInputReadCallback read, void* source, int options, TextOrigin origin, XmlDocPtr& parsed) {
  XmlParserCtxtPtr context(xmlNewParserCtxt());
  if (!context) return kOutOfMemory;
  xmlCtxtUseOptions(context.get(), options);
  context->sax->entityDecl = refuseEntityDeclaration;
  context->sax->unparsedEntityDecl = refuseUnparsedEntityDeclaration;
  context->sax->serror = noteError;
  ParseState state;
  context->_private = &state;
  xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateIO(read, nullptr, source, XML_CHAR_ENCODING_NONE);
  if (buffer == nullptr) return kOutOfMemory;
  xmlParserInputPtr input = xmlNewIOInputStream(context.get(), buffer, XML_CHAR_ENCODING_NONE);
  if (input == nullptr) {
    xmlFreeParserInputBuffer(buffer);
    return kOutOfMemory;
  }
  if (inputPush(context.get(), input) < 0) return kOutOfMemory;
  xmlParseDocument(context.get());
  XmlDocPtr document(context->myDoc);
  context->myDoc = nullptr;
  if (state.outOfMemory || context->errNo == XML_ERR_NO_MEMORY) return kOutOfMemory;
  // A template that is not namespace-well-formed would be signed as something else than it
  // says; libxml2 2.9 also reports some of its own lost allocations as namespace errors.
  if (!document || !context->wellFormed || !context->nsWellFormed || state.refused || context->errNo == XML_ERR_USER_STOP ||
      xmlDocGetRootElement(document.get()) == nullptr) {
    // The engine's own text is well-formed: what libxml2 found wrong in it is a name it lost
    // for want of memory, which libxml2 2.9 reports as a syntax or namespace error.
    return origin == TextOrigin::Engine ? kOutOfMemory : kTemplateRejected;
  }
  parsed = std::move(document);
  return kOk;
}

// Read in pieces from the caller's text: libxml2 would otherwise copy it whole first.
int parse(std::string_view text, int options, TextOrigin origin, XmlDocPtr& parsed) {
  TextReader reader{text};
  return parse(&TextReader::read, &reader, options, origin, parsed);
}

int refuseWhatNamesSomethingOutside(XmlDocPtr& document) {
  if (!namesSomethingOutside(document.get())) return kOk;
  document.reset();
  return kTemplateRejected;
}

}  // namespace

int parseTemplateHex(std::string_view hex, XmlDocPtr& document, const HexReadProgress& progress) {
  if (!fitsTheTemplateLimit(hex)) return kTemplateRejected;
  char start[kEncodingEvidenceBytes];
  const std::size_t evidence = std::min(sizeof start, hex.size() / 2);
  if (!hexDecodeStrict(hex.data(), 2 * evidence, reinterpret_cast<unsigned char*>(start))) return kTemplateRejected;
  if (!readsAsUtf8({start, std::min(evidence, std::string_view(start, evidence).find('\0'))})) {
    std::unique_ptr<char[]> bytes;
    std::size_t length = 0;
    if (const int code = decodeTemplateHex(hex, bytes, length); code != kOk) return code;
    if (progress) progress(hex.size());
    return parseTemplate({bytes.get(), length}, document);
  }
  HexTemplateReader reader(hex, progress);
  const int code = parse(&HexTemplateReader::read, &reader, kTemplateOptions, TextOrigin::Page, document);
  if (reader.refused() || (code == kOk && !reader.exhausted())) {
    document.reset();
    return kTemplateRejected;
  }
  return code == kOk ? refuseWhatNamesSomethingOutside(document) : code;
}

int parseTemplate(std::string_view bytes, XmlDocPtr& document) {
  if (bytes.size() > kMaxTemplateBytes) return kTemplateRejected;
  std::string converted;
  const std::optional<std::string_view> text = utf8TemplateText(bytes, converted);
  if (!text || mostAttributesOnOneTag(*text) > kMaxAttributesPerElement) return kTemplateRejected;
  const int options = text->data() == bytes.data() ? kTemplateOptions : kTemplateOptions | XML_PARSE_IGNORE_ENC;
  if (const int code = parse(*text, options, TextOrigin::Page, document); code != kOk) return code;
  return refuseWhatNamesSomethingOutside(document);
}

int parseCanonicalText(std::string_view text, XmlDocPtr& document) {
  return parse(text, kCanonicalTextOptions, TextOrigin::Engine, document);
}
