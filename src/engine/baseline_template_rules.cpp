/*
 * Checks a template by scanning the direct children of SignedInfo for Reference elements whose
 * DigestMethod is SHA-1 or MD5, then checking the Signature's Id.
 */
#include "engine/baseline_template_rules.h"

#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"

namespace {

bool digestsWithBrokenHash(xmlNode* reference) {
  xmlNode* digestMethod = firstChildElement(reference, kDsigNamespace, "DigestMethod");
  return digestMethod != nullptr &&
         (attributeEquals(digestMethod, "Algorithm", kSha1DigestUri) ||
          attributeEquals(digestMethod, "Algorithm", kMd5DigestUri));
}

bool hasNcNameIdOrNone(xmlNode* signature) {
  XmlCharPtr id(xmlGetNoNsProp(signature, xmlText("Id")));
  // An absent Id passes; xmlValidateNCName gives 0 for a valid name.
  return !id || xmlValidateNCName(id.get(), 0) == 0;
}

}  // namespace

bool meetsBaselineTemplateRules(const SignatureParts& parts) {
  for (xmlNode* child = parts.signedInfo->children; child != nullptr; child = child->next) {
    if (isElementNamed(child, kDsigNamespace, "Reference") && digestsWithBrokenHash(child)) return false;
  }
  return hasNcNameIdOrNone(parts.signature);
}
