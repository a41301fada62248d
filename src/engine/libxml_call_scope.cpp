#include "engine/libxml_call_scope.h"

#include <libxml/parserInternals.h>

#include <cstring>

#include "engine/embedded_schemas.h"

namespace {

void discardStructuredMessage(void*, xmlErrorPtr) {}

struct EmbeddedSchema {
  const char* location;
  const char* text;
};

const EmbeddedSchema kEmbeddedSchemas[] = {
    {kXmldsigSchemaLocation, xmldsigSchemaText},
    {kXadesSchemaLocation, xadesSchemaText},
    {kExclusiveCanonicalizationSchemaLocation, exclusiveCanonicalizationSchemaText},
};

xmlParserInputPtr loadOnlyEmbeddedSchemas(const char* url, const char*, xmlParserCtxtPtr context) {
  for (const EmbeddedSchema& schema : kEmbeddedSchemas) {
    if (url == nullptr || context == nullptr || std::strcmp(url, schema.location) != 0) continue;
    xmlParserInputPtr input = xmlNewStringInputStream(context, reinterpret_cast<const xmlChar*>(schema.text));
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
