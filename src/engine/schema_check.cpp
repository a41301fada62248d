#include "engine/schema_check.h"

#include "engine/canonical_xml.h"
#include "engine/libxml_call_scope.h"
#include "engine/sign_engine.h"
#include "engine/signature_uris.h"
#include "engine/template_parser.h"
#include "engine/xades_schema.h"
#include "engine/xml_building.h"
#include "result_codes.h"

namespace {

// The first message is what support needs; `context` says whether it was noted.
void noteFirstValidityMessage(void* context, xmlErrorPtr error) {
  bool& noted = *static_cast<bool*>(context);
  if (noted || error == nullptr) return;
  noteLibxmlError("schema", *error);
  noted = true;
}

// The first SignedInfo of the signature namespace in document order, or null.
const xmlNode* firstSignedInfo(const xmlNode* root) {
  long depth = 0;
  for (const xmlNode* node = root; node != nullptr; node = nextElement(node, root, depth)) {
    if (isElementNamed(node, kDsigNamespace, "SignedInfo")) return node;
  }
  return nullptr;
}

// A deep copy of `element` as the root of a document of its own: what the schema sees is the
// element alone, without the attributes it would inherit where it stands.
XmlDocPtr standaloneCopy(const xmlNode* element) {
  XmlDocPtr copy(xmlNewDoc(xmlText("1.0")));
  if (!copy) return nullptr;
  xmlNode* root = xmlDocCopyNode(const_cast<xmlNode*>(element), copy.get(), 1);
  if (root == nullptr) return nullptr;
  xmlDocSetRootElement(copy.get(), root);
  return copy;
}

}  // namespace

int checkSignedInfoSchema(const xmlNode* signedInfo) {
  const LibxmlCallScope scope;
  xmlSchema* schema = nullptr;
  if (const int code = xadesSchema(schema); code != kOk) return code;
  SchemaValidCtxtPtr validation(xmlSchemaNewValidCtxt(schema));
  if (!validation) return kValidationContextFailed;
  // libxml2 hands out a context it could not finish; validating with it would crash.
  if (scope.ranOutOfMemory()) return kOutOfMemory;
  bool messageNoted = false;
  xmlSchemaSetValidStructuredErrors(validation.get(), noteFirstValidityMessage, &messageNoted);

  XmlDocPtr copy = standaloneCopy(signedInfo);
  std::string canonical;
  const Canonicalization withComments{CanonicalForm::Inclusive, Comments::With, {}};
  if (!copy || !canonicalSubtree(xmlDocGetRootElement(copy.get()), canonical, withComments)) return kSchemaInvalid;
  XmlDocPtr reparsed;
  if (const int code = parseCanonicalText(canonical, reparsed); code != kOk) return code;
  // libxml2 2.9 can lose a name for want of memory without a word: what it read must give the
  // same text back.
  std::string readBack;
  if (!canonicalSubtree(xmlDocGetRootElement(reparsed.get()), readBack, withComments) || readBack != canonical) {
    return kOutOfMemory;
  }
  return xmlSchemaValidateDoc(validation.get(), reparsed.get()) == 0 ? kOk : kSchemaInvalid;
}

int SignEngine::checkSchema(xmlDoc* document) {
  if (document == nullptr) return kMissingArgument;
  const xmlNode* signedInfo = firstSignedInfo(xmlDocGetRootElement(document));
  if (signedInfo == nullptr) return kSchemaInvalid;
  return checkSignedInfoSchema(signedInfo);
}
