/*
 * Writes into a canonical sink the input that an archive time-stamp covers, taken from the
 * signature's own tree. writeArchiveInput writes each reference's octets first, then whichever of
 * the three ds elements are present, then the unsigned properties up to the time-stamp, and last
 * the ds:Object children. writeElement reports any element that fails to canonicalize as a Format
 * validation problem naming that element.
 */
#include "validation/archive_input.h"

#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "validation/kept_values.h"
#include "validation/node_set.h"
#include "validation/signature_verification.h"
#include "validation/validation_problem.h"
#include "validation/xades_elements.h"

namespace {

void writeElement(const ReferenceContext& context, const Canonicalization& method, const xmlNode* element,
                  CanonicalSink& sink) {
  if (!writeCanonicalElement(context.document, element, method, sink)) {
    failValidation(ProblemKind::Format, std::string("the signature's ") + reinterpret_cast<const char*>(element->name) +
                                            " cannot be canonicalized");
  }
}

}  // namespace

void writeArchiveInput(const ReferenceContext& context, const Canonicalization& method,
                       const xmlNode* archiveTimeStamp, CanonicalSink& sink) {
  const xmlNode* signature = context.signature;
  for (const xmlNode* reference : referencesOf(signature)) writeReferenceOctets(context, reference, sink);
  for (const char* name : {"SignedInfo", "SignatureValue", "KeyInfo"}) {
    if (const xmlNode* element = childElement(signature, kDsigNamespace, name)) writeElement(context, method, element, sink);
  }
  const xmlNode* properties = unsignedSignaturePropertiesOf(signature);
  // A null time-stamp lets the loop run to the end, covering every property. A signature without
  // unsigned properties skips the loop.
  for (const xmlNode* property = properties != nullptr ? properties->children : nullptr;
       property != nullptr && property != archiveTimeStamp; property = property->next) {
    if (property->type == XML_ELEMENT_NODE) writeElement(context, method, property, sink);
  }
  const xmlNode* qualifyingProperties = qualifyingPropertiesOf(signature);
  // Only the signature's direct children are checked, and the Object whose direct child is
  // QualifyingProperties is left out.
  for (const xmlNode* object = signature->children; object != nullptr; object = object->next) {
    if (isElementNamed(object, kDsigNamespace, "Object") &&
        (qualifyingProperties == nullptr || qualifyingProperties->parent != object)) {
      writeElement(context, method, object, sink);
    }
  }
}
