#include "engine/template_parser.h"

#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/parserInternals.h>

#include <limits>

namespace {

// Entities substituted, default attributes completed, no network, no messages, and never
// XML_PARSE_HUGE, so that libxml2's size and amplification limits hold.
constexpr int kTemplateOptions =
    XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
constexpr int kCanonicalTextOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

void markExternal(void* payload, void* found, const xmlChar*) {
  const auto* entity = static_cast<const xmlEntity*>(payload);
  if (entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY || entity->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY ||
      entity->etype == XML_EXTERNAL_PARAMETER_ENTITY) {
    *static_cast<bool*>(found) = true;
  }
}

bool namesSomethingOutside(const xmlDoc* document) {
  if (document->extSubset != nullptr) return true;
  const xmlDtd* dtd = document->intSubset;
  if (dtd == nullptr) return false;
  if (dtd->ExternalID != nullptr || dtd->SystemID != nullptr) return true;
  bool found = false;
  if (dtd->entities != nullptr) xmlHashScan(static_cast<xmlHashTablePtr>(dtd->entities), markExternal, &found);
  if (dtd->pentities != nullptr) xmlHashScan(static_cast<xmlHashTablePtr>(dtd->pentities), markExternal, &found);
  return found;
}

// libxml2's own limit on one text node; some versions keep a longer node whole, so it is
// checked here too, the same for every version.
bool hasTextOverTheLimit(const xmlNode* root) {
  for (const xmlNode* node = root; node != nullptr;) {
    if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content != nullptr &&
        xmlStrlen(node->content) > XML_MAX_TEXT_LENGTH) {
      return true;
    }
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
      node = node->children;
      continue;
    }
    while (node != root && node->next == nullptr) node = node->parent;
    node = node == root ? nullptr : node->next;
  }
  return false;
}

XmlDocPtr parse(const char* text, std::size_t length, int options) {
  if (text == nullptr || length > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  XmlParserCtxtPtr context(xmlNewParserCtxt());
  if (!context) return nullptr;
  XmlDocPtr document(xmlCtxtReadMemory(context.get(), text, static_cast<int>(length), nullptr, nullptr, options));
  // A text node over the size limit is dropped with an error, not a failed parse.
  if (!document || !context->wellFormed || context->errNo == XML_ERR_NO_MEMORY) return nullptr;
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr || hasTextOverTheLimit(root)) return nullptr;
  return document;
}

}  // namespace

XmlDocPtr parseTemplate(const char* text, std::size_t length) {
  XmlDocPtr document = parse(text, length, kTemplateOptions);
  if (!document || namesSomethingOutside(document.get())) return nullptr;
  return document;
}

XmlDocPtr parseCanonicalText(const char* text, std::size_t length) {
  return parse(text, length, kCanonicalTextOptions);
}
