#include "engine/signature_parts.h"

#include <libxml/chvalid.h>

#include <vector>

#include "engine/element_ids.h"
#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/template_limits.h"
#include "engine/xml_building.h"
#include "result_codes.h"

namespace {

bool isSignature(const xmlNode* element) { return isElementNamed(element, kDsigNamespace, "Signature"); }

bool hasNonBlankText(const xmlNode* element) {
  for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
    if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE) continue;
    for (const xmlChar* c = child->content; c != nullptr && *c != '\0'; ++c) {
      if (!xmlIsBlank_ch(*c)) return true;
    }
  }
  return false;
}

// A finished Signature carries its value; the unfinished one has no SignatureValue or an empty one.
bool isFinished(const xmlNode* signature) {
  for (const xmlNode* child = signature->children; child != nullptr; child = child->next) {
    if (isElementNamed(child, kDsigNamespace, "SignatureValue") && hasNonBlankText(child)) return true;
  }
  return false;
}

std::string idOf(xmlNode* element) {
  XmlCharPtr id(xmlGetNoNsProp(element, xmlText("Id")));
  return id ? reinterpret_cast<const char*>(id.get()) : "";
}

// The Signatures around the element being looked at, innermost last, with their depths.
struct EnclosingSignature {
  long depth;
  xmlNode* signature;
  bool finished;
};

// What one walk over every element of the document finds. SignedInfo and QualifyingProperties
// count when they belong to the unfinished Signature or to none; a finished one's are its own.
struct Census {
  int unfinishedSignatures = 0;
  int signedInfos = 0;
  int qualifyingProperties = 0;
  xmlNode* signature = nullptr;
  xmlNode* enclosing = nullptr;  // the Signature around the unfinished one, if any
  xmlNode* signedInfo = nullptr;
  bool tooDeep = false;
  std::unordered_set<std::string> idsMadeLikeOurs;

  void count(xmlNode* element, const EnclosingSignature* owner) {
    const bool ownerCounts = owner == nullptr || !owner->finished;
    if (isElementNamed(element, kDsigNamespace, "SignedInfo")) {
      if (ownerCounts && signedInfos++ == 0) signedInfo = element;
    } else if (isElementNamed(element, kXadesNamespace, "QualifyingProperties")) {
      if (ownerCounts) ++qualifyingProperties;
    }
    if (xmlHasNsProp(element, xmlText("Id"), nullptr) == nullptr) return;
    if (std::string id = idOf(element); FreshIds::madeLike(id)) idsMadeLikeOurs.insert(std::move(id));
  }

  void countSignature(xmlNode* element, const EnclosingSignature* owner) {
    if (unfinishedSignatures++ == 0) {
      signature = element;
      enclosing = owner != nullptr ? owner->signature : nullptr;
    }
  }
};

Census takeCensus(xmlNode* root) {
  Census census;
  std::vector<EnclosingSignature> enclosing;
  long depth = 1;
  for (xmlNode* node = root; node != nullptr; node = nextElement(node, root, depth)) {
    if (depth > static_cast<long>(kMaxElementDepth)) {
      census.tooDeep = true;
      break;
    }
    while (!enclosing.empty() && enclosing.back().depth >= depth) enclosing.pop_back();
    const EnclosingSignature* owner = enclosing.empty() ? nullptr : &enclosing.back();
    census.count(node, owner);
    if (!isSignature(node)) continue;
    const bool finished = isFinished(node);
    if (!finished) census.countSignature(node, owner);
    enclosing.push_back({depth, node, finished});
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

// Whether an element other than `signature` carries the Signature's own Id.
bool idTakenElsewhere(xmlNode* root, xmlNode* signature) {
  if (xmlHasNsProp(signature, xmlText("Id"), nullptr) == nullptr) return false;
  const std::string id = idOf(signature);
  long depth = 1;
  for (xmlNode* node = root; node != nullptr; node = nextElement(node, root, depth)) {
    if (node != signature && xmlHasNsProp(node, xmlText("Id"), nullptr) != nullptr && idOf(node) == id) return true;
  }
  return false;
}

// A Signature inside a finished one's CounterSignature countersigns that one's SignatureValue.
xmlNode* countersignedValue(xmlNode* signature, xmlNode* enclosing) {
  if (enclosing == nullptr || !isElementNamed(signature->parent, kXadesNamespace, "CounterSignature")) return nullptr;
  return firstChildElement(enclosing, kDsigNamespace, "SignatureValue");
}

}  // namespace

int locateSignature(xmlDoc* document, SignatureParts& parts) {
  xmlNode* root = xmlDocGetRootElement(document);
  if (root == nullptr) return kTemplateRejected;
  Census census = takeCensus(root);
  if (census.tooDeep) return kTemplateRejected;
  if (census.signedInfos == 0 || census.unfinishedSignatures == 0) return kNodeNotFound;
  if (census.unfinishedSignatures > 1 || census.signedInfos > 1 || census.qualifyingProperties > 0) {
    return kTemplateRejected;
  }
  parts.signature = census.signature;
  parts.signedInfo = census.signedInfo;
  if (xmlFirstElementChild(parts.signature) != parts.signedInfo) return kTemplateRejected;
  if (!soleChild(parts.signature, "KeyInfo", parts.keyInfo) ||
      !soleChild(parts.signature, "SignatureValue", parts.signatureValue)) {
    return kTemplateRejected;
  }
  if (idTakenElsewhere(root, parts.signature)) return kTemplateRejected;
  parts.countersignedValue = countersignedValue(parts.signature, census.enclosing);
  parts.takenIds = std::move(census.idsMadeLikeOurs);
  return kOk;
}
