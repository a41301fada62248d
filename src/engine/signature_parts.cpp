#include "engine/signature_parts.h"

#include "engine/signature_uris.h"
#include "engine/template_limits.h"
#include "engine/xml_building.h"
#include "result_codes.h"

namespace {

// What one walk over every element of the document finds.
struct Census {
  int signatures = 0;
  int signedInfos = 0;
  int qualifyingProperties = 0;
  xmlNode* signature = nullptr;
  xmlNode* signedInfo = nullptr;
  bool tooDeep = false;

  void count(xmlNode* element) {
    if (isElementNamed(element, kDsigNamespace, "Signature")) {
      if (signatures++ == 0) signature = element;
    } else if (isElementNamed(element, kDsigNamespace, "SignedInfo")) {
      if (signedInfos++ == 0) signedInfo = element;
    } else if (isElementNamed(element, kXadesNamespace, "QualifyingProperties")) {
      ++qualifyingProperties;
    }
  }
};

Census takeCensus(xmlNode* root) {
  Census census;
  long depth = 1;
  for (xmlNode* node = root; node != nullptr; node = nextElement(node, root, depth)) {
    if (depth > static_cast<long>(kMaxElementDepth)) {
      census.tooDeep = true;
      break;
    }
    census.count(node);
  }
  return census;
}

// The only child of `signature` with this name, or null; false when there are several.
bool soleChild(xmlNode* signature, const char* name, xmlNode*& found) {
  found = nullptr;
  for (xmlNode* child = signature->children; child != nullptr; child = child->next) {
    if (!isElementNamed(child, kDsigNamespace, name)) continue;
    if (found != nullptr) return false;
    found = child;
  }
  return true;
}

}  // namespace

int locateSignature(xmlDoc* document, SignatureParts& parts) {
  xmlNode* root = xmlDocGetRootElement(document);
  if (root == nullptr) return kTemplateRejected;
  const Census census = takeCensus(root);
  if (census.tooDeep) return kTemplateRejected;
  if (census.signedInfos == 0 || census.signatures == 0) return kNodeNotFound;
  if (census.signatures > 1 || census.signedInfos > 1 || census.qualifyingProperties > 0) return kTemplateRejected;
  parts.signature = census.signature;
  parts.signedInfo = census.signedInfo;
  if (xmlFirstElementChild(parts.signature) != parts.signedInfo) return kTemplateRejected;
  if (!soleChild(parts.signature, "KeyInfo", parts.keyInfo) ||
      !soleChild(parts.signature, "SignatureValue", parts.signatureValue)) {
    return kTemplateRejected;
  }
  return kOk;
}
