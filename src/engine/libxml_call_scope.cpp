#include "engine/libxml_call_scope.h"

#include <libxml/parserInternals.h>

#include <cstring>

#include "engine/embedded_schemas.h"

namespace {

void discardStructuredMessage(void*, xmlErrorPtr) {}

xmlParserInputPtr loadOnlyEmbeddedSchemas(const char* url, const char*, xmlParserCtxtPtr context) {
  if (url != nullptr && context != nullptr && std::strcmp(url, kXmldsigSchemaLocation) == 0) {
    xmlParserInputPtr input = xmlNewStringInputStream(context, reinterpret_cast<const xmlChar*>(xmldsigSchemaText));
    if (input != nullptr) input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url)));
    return input;
  }
  return nullptr;
}

}  // namespace

void discardXmlMessage(void*, const char*, ...) {}

LibxmlCallScope::LibxmlCallScope()
    : savedGenericError(xmlGenericError),
      savedGenericContext(xmlGenericErrorContext),
      savedStructuredError(xmlStructuredError),
      savedStructuredContext(xmlStructuredErrorContext),
      savedLoader(xmlGetExternalEntityLoader()) {
  xmlSetGenericErrorFunc(nullptr, discardXmlMessage);
  xmlSetStructuredErrorFunc(nullptr, discardStructuredMessage);
  xmlSetExternalEntityLoader(loadOnlyEmbeddedSchemas);
}

LibxmlCallScope::~LibxmlCallScope() {
  xmlSetExternalEntityLoader(savedLoader);
  xmlSetStructuredErrorFunc(savedStructuredContext, savedStructuredError);
  xmlSetGenericErrorFunc(savedGenericContext, savedGenericError);
}
