/*
 * Builds the validation schema from an in-memory wrapper of two imports, with its messages
 * discarded. The parsed result is cached in a function-local static and lent out as a raw pointer.
 */
#include "engine/xades_schema.h"

#include <string>

#include "engine/embedded_schemas.h"
#include "engine/libxml_call_scope.h"
#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "result_codes.h"

namespace {

void discardSchemaMessage(void*, xmlErrorPtr) {}

// The schema the engine validates with: imports of XAdES and of InclusiveNamespaces.
std::string signedInfoSchemaText() {
  return std::string("<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">") +
         "<xsd:import namespace=\"http://uri.etsi.org/01903/v1.1.1#\" schemaLocation=\"" + kXadesSchemaLocation +
         "\"/><xsd:import namespace=\"" + kExclusiveCanonicalXmlUri + "\" schemaLocation=\"" +
         kExclusiveCanonicalizationSchemaLocation + "\"/></xsd:schema>";
}

}  // namespace

int xadesSchema(xmlSchema*& schema) {
  // A failed parse leaves this empty, so the next call tries again.
  static SchemaPtr parsed;
  if (!parsed) {
    const LibxmlCallScope scope;
    const std::string text = signedInfoSchemaText();
    SchemaParserCtxtPtr parser(xmlSchemaNewMemParserCtxt(text.c_str(), static_cast<int>(text.size())));
    if (!parser) return kSchemaParserContextFailed;
    xmlSchemaSetParserStructuredErrors(parser.get(), discardSchemaMessage, nullptr);
    parsed.reset(xmlSchemaParse(parser.get()));
    // A schema parsed short of memory may lack parts; it is not kept.
    if (parsed && scope.ranOutOfMemory()) parsed.reset();
    // Tells running out of memory apart from a schema libxml2 could not parse.
    if (!parsed) return scope.ranOutOfMemory() ? kOutOfMemory : kSchemaNotParsed;
  }
  schema = parsed.get();
  return kOk;
}
