#include "engine/xades_schema.h"

#include <cstring>

#include "engine/embedded_schemas.h"
#include "engine/libxml_call_scope.h"
#include "engine/libxml_handles.h"
#include "result_codes.h"

namespace {
void discardSchemaMessage(void*, xmlErrorPtr) {}
}  // namespace

int xadesSchema(xmlSchema*& schema) {
  static SchemaPtr parsed;
  if (!parsed) {
    const LibxmlCallScope scope;
    SchemaParserCtxtPtr parser(
        xmlSchemaNewMemParserCtxt(xadesSchemaText, static_cast<int>(std::strlen(xadesSchemaText))));
    if (!parser) return kSchemaParserContextFailed;
    xmlSchemaSetParserStructuredErrors(parser.get(), discardSchemaMessage, nullptr);
    parsed.reset(xmlSchemaParse(parser.get()));
    if (!parsed) return kSchemaNotParsed;
  }
  schema = parsed.get();
  return kOk;
}
