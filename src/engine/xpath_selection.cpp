/*
 * Makes XPath contexts over a signature document with the ds and xades prefixes bound, and
 * evaluates expressions in them, keeping only node-set results. XPath errors go to a handler that
 * drops them, so a bad expression and an empty match both show up only as a null result.
 */
#include "engine/xpath_selection.h"

#include <libxml/xpathInternals.h>

#include "engine/signature_uris.h"

namespace {

void discardXPathError(void*, xmlErrorPtr) {}

const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

}  // namespace

XPathContextPtr newSignatureXPathContext(xmlDoc* document) {
  XPathContextPtr context(xmlXPathNewContext(document));
  if (!context) return nullptr;
  context->error = discardXPathError;
  if (xmlXPathRegisterNs(context.get(), xml("ds"), xml(kDsigNamespace)) != 0 ||
      xmlXPathRegisterNs(context.get(), xml("xades"), xml(kXadesNamespace)) != 0) {
    return nullptr;
  }
  return context;
}

XPathObjectPtr evaluateNodeSet(xmlXPathContext* context, const char* expression) {
  XPathObjectPtr result(xmlXPathEvalExpression(xml(expression), context));
  if (!result || result->type != XPATH_NODESET) return nullptr;
  return result;
}

xmlNode* firstSelected(xmlXPathContext* context, const char* expression) {
  XPathObjectPtr result = evaluateNodeSet(context, expression);
  if (!result || xmlXPathNodeSetIsEmpty(result->nodesetval)) return nullptr;
  // The node belongs to the document, not to the result object that is released on return.
  return result->nodesetval->nodeTab[0];
}
