#include "engine/canonical_xml.h"
#include "engine/libxml_call_scope.h"
#include "engine/sign_engine.h"
#include "engine/template_parser.h"
#include "engine/xades_schema.h"
#include "engine/xpath_selection.h"
#include "result_codes.h"

namespace {

// The SignedInfo element with its attributes, namespace nodes and descendants.
constexpr char kSignedInfoSubtreeExpression[] =
    "(//. | //@* | //namespace::* ) [(ancestor-or-self::ds:SignedInfo)]";

void discardValidityMessage(void*, xmlErrorPtr) {}

}  // namespace

int SignEngine::checkSchema(xmlDoc* document) {
  if (document == nullptr) return kMissingArgument;
  const LibxmlCallScope scope;
  xmlSchema* schema = nullptr;
  if (const int code = xadesSchema(schema); code != kOk) return code;
  SchemaValidCtxtPtr validation(xmlSchemaNewValidCtxt(schema));
  if (!validation) return kValidationContextFailed;
  xmlSchemaSetValidStructuredErrors(validation.get(), discardValidityMessage, nullptr);

  XPathContextPtr context = newSignatureXPathContext(document);
  XPathObjectPtr selected = context ? evaluateNodeSet(context.get(), kSignedInfoSubtreeExpression) : nullptr;
  if (!selected) return kNodeNotFound;
  if (xmlXPathNodeSetIsEmpty(selected->nodesetval)) return kSchemaInvalid;

  std::string canonical;
  if (!canonicalNodeSet(document, selected->nodesetval, Comments::With, canonical)) return kSchemaInvalid;
  XmlDocPtr reparsed = parseCanonicalText(canonical.data(), canonical.size());
  if (!reparsed) return kSchemaInvalid;
  return xmlSchemaValidateDoc(validation.get(), reparsed.get()) == 0 ? kOk : kSchemaInvalid;
}
