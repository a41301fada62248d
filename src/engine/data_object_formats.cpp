/*
 * Works out, for each data Reference of a SignedInfo, the Id that names it and the MIME type XAdES
 * DataObjectFormat reports. describeDataObjects walks the Reference children in order and gives
 * any without an Id a fresh one. It then asks referencedMimeType, which prefers the MimeType of a
 * same-document Object and otherwise decides from the URI and the Transforms.
 */
#include "engine/data_object_formats.h"

#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"

namespace {

std::string attributeText(xmlNode* element, const char* name) {
  XmlCharPtr value(xmlGetNoNsProp(element, xmlText(name)));
  return value ? reinterpret_cast<const char*>(value.get()) : "";
}

bool hasAttribute(xmlNode* element, const char* name) { return xmlHasNsProp(element, xmlText(name), nullptr) != nullptr; }

// The MimeType of the signature's Object whose Id is `id`; empty when there is none.
std::string objectMimeType(xmlNode* signature, const std::string& id) {
  for (xmlNode* child = signature->children; child != nullptr; child = child->next) {
    // Only direct Object children of the Signature are searched, and the first with the Id wins.
    if (isElementNamed(child, kDsigNamespace, "Object") && attributeText(child, "Id") == id) {
      return attributeText(child, "MimeType");
    }
  }
  return {};
}

bool decodesBase64(xmlNode* reference) {
  xmlNode* transforms = firstChildElement(reference, kDsigNamespace, "Transforms");
  for (xmlNode* transform = transforms != nullptr ? transforms->children : nullptr; transform != nullptr;
       transform = transform->next) {
    if (isElementNamed(transform, kDsigNamespace, "Transform") &&
        attributeEquals(transform, "Algorithm", kBase64TransformUri)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string referencedMimeType(xmlNode* signature, xmlNode* reference) {
  const bool hasUri = hasAttribute(reference, "URI");
  const std::string uri = attributeText(reference, "URI");
  if (!uri.empty() && uri.front() == '#') {
    if (std::string declared = objectMimeType(signature, uri.substr(1)); !declared.empty()) return declared;
  }
  // A Reference without a URI, or with one not starting with '#', names data outside the document,
  // while URI="" stays within it. So "#x" with no MimeType, or "", gives text/xml unless a base64
  // Transform decodes it.
  const bool leavesTheDocument = !hasUri || (!uri.empty() && uri.front() != '#');
  return leavesTheDocument || decodesBase64(reference) ? kOctetStreamMimeType : kXmlMimeType;
}

std::vector<DataObjectFormat> describeDataObjects(TreeBuilding& tree, xmlNode* signature, xmlNode* signedInfo,
                                                 FreshIds& fresh) {
  std::vector<DataObjectFormat> formats;
  for (xmlNode* reference = signedInfo->children; reference != nullptr; reference = reference->next) {
    if (!isElementNamed(reference, kDsigNamespace, "Reference")) continue;
    if (!hasAttribute(reference, "Id")) tree.attribute(reference, "Id", fresh.next().c_str());
    // The Id is read back from the element, so the format names what the Reference actually
    // carries.
    formats.push_back({"#" + attributeText(reference, "Id"), referencedMimeType(signature, reference)});
  }
  return formats;
}
