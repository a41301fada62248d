/*
 * Writes a signer's XAdES properties and certificate into a Signature element.
 * appendQualifyingProperties builds an Object holding QualifyingProperties. Inside are
 * SignedSignatureProperties (signing time, certificate reference, implied policy) and, when there
 * is anything to say, SignedDataObjectProperties. The Object is linked as the Signature's last
 * child only if every TreeBuilding step succeeded. insertKeyInfo adds the certificate either to
 * the template's own KeyInfo or to a new KeyInfo placed before the first Object. New subtrees stay
 * owned by an XmlNodePtr until linked, so a failure frees them.
 */
#include "engine/qualifying_properties.h"

#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"

namespace {

void addDigest(TreeBuilding& tree, xmlNode* parent, xmlNs* dsig, const char* digestUri,
               const std::string& digestBase64) {
  // DigestMethod is added before DigestValue, as in XML-Signature's own digest elements.
  tree.attribute(tree.child(parent, dsig, "DigestMethod"), "Algorithm", digestUri);
  tree.child(parent, dsig, "DigestValue", digestBase64.c_str());
}

// SigningCertificate with the issuer and serial number, or, in the baseline properties,
// SigningCertificateV2 with the certificate's digest alone.
void addSigningCertificate(TreeBuilding& tree, xmlNode* signedSignatureProperties, xmlNs* xades, xmlNs* dsig,
                           const QualifyingPropertiesData& data) {
  const bool baseline = data.method.baselineProperties;
  xmlNode* cert = tree.child(
      tree.child(signedSignatureProperties, xades, baseline ? "SigningCertificateV2" : "SigningCertificate"), xades,
      "Cert");
  addDigest(tree, tree.child(cert, xades, "CertDigest"), dsig, data.method.digestUri, data.certificate.digestBase64);
  // The baseline form stops at the digest; the other form adds IssuerSerial with the issuer name
  // and serial number.
  if (baseline) return;
  xmlNode* issuerSerial = tree.child(cert, xades, "IssuerSerial");
  tree.child(issuerSerial, dsig, "X509IssuerName", data.certificate.issuerName.c_str());
  tree.child(issuerSerial, dsig, "X509SerialNumber", data.certificate.serialNumber.c_str());
}

// A DataObjectFormat per data reference, then the commitment.
void addDataObjectProperties(TreeBuilding& tree, xmlNode* signedProperties, xmlNs* xades,
                             const QualifyingPropertiesData& data) {
  // With neither formats nor a commitment type, no SignedDataObjectProperties element is written
  // at all.
  if (data.dataObjectFormats.empty() && data.commitmentType == nullptr) return;
  xmlNode* properties = tree.child(signedProperties, xades, "SignedDataObjectProperties");
  for (const DataObjectFormat& format : data.dataObjectFormats) {
    xmlNode* element = tree.child(properties, xades, "DataObjectFormat");
    tree.attribute(element, "ObjectReference", format.objectReference.c_str());
    tree.child(element, xades, "MimeType", format.mimeType.c_str());
  }
  if (data.commitmentType == nullptr) return;
  xmlNode* indication = tree.child(properties, xades, "CommitmentTypeIndication");
  // The commitment is named by its Identifier and applied to all signed data objects.
  tree.child(tree.child(indication, xades, "CommitmentTypeId"), xades, "Identifier", data.commitmentType);
  tree.child(indication, xades, "AllSignedDataObjects");
}

bool hasElementChildren(const xmlNode* node) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) return true;
  }
  return false;
}

// A template's own KeyInfo (a placeholder, or one naming the key otherwise) gets the
// certificate. XML-Signature allows one KeyInfo.
void addToKeyInfo(TreeBuilding& tree, xmlNode* keyInfo, xmlNs* dsig, const SignerCertificate& certificate,
                  X509DataPlacement placement) {
  xmlNode* x509Data = firstChildElement(keyInfo, kDsigNamespace, "X509Data");
  // A new X509Data is added when the KeyInfo has none, or, for EmptyOrNew, when the first one
  // already holds element children; an X509Data with only text or nothing in it is reused.
  if (x509Data == nullptr || (placement == X509DataPlacement::EmptyOrNew && hasElementChildren(x509Data))) {
    x509Data = tree.child(keyInfo, dsig, "X509Data");
  }
  xmlNode* x509Certificate = tree.child(x509Data, dsig, "X509Certificate", certificate.base64Text.c_str());
  // The signer's certificate comes first, before what the template put there.
  if (placement == X509DataPlacement::FirstOfTemplate && x509Certificate != nullptr &&
      x509Data->children != x509Certificate) {
    xmlUnlinkNode(x509Certificate);
    // If it cannot be put back, the unlinked certificate is freed and a null result is noted with
    // the tree so the failure is not lost.
    if (xmlAddPrevSibling(x509Data->children, x509Certificate) == nullptr) {
      xmlFreeNode(x509Certificate);
      tree.noted<xmlNode>(nullptr);
    }
  }
}

}  // namespace

void insertKeyInfo(TreeBuilding& tree, xmlNode* signature, xmlNode* ownKeyInfo, xmlNs* dsig,
                   const SignerCertificate& certificate, X509DataPlacement placement) {
  // A template's own KeyInfo is filled in place; no second KeyInfo is made.
  if (ownKeyInfo != nullptr) return addToKeyInfo(tree, ownKeyInfo, dsig, certificate, placement);
  XmlNodePtr keyInfo(tree.element(dsig, "KeyInfo"));
  tree.child(tree.child(keyInfo.get(), dsig, "X509Data"), dsig, "X509Certificate", certificate.base64Text.c_str());
  // XML-Signature orders KeyInfo before every Object; a verifier refuses it after one.
  xmlNode* firstObject = firstChildElement(signature, kDsigNamespace, "Object");
  const bool placed = tree.linked(keyInfo.get(), [&](xmlNode* node) {
    return firstObject != nullptr ? xmlAddPrevSibling(firstObject, node) : xmlAddChild(signature, node);
  });
  // Ownership passes to the tree only once the KeyInfo is linked; otherwise the handle frees it.
  if (placed) keyInfo.release();
}

xmlNode* appendQualifyingProperties(TreeBuilding& tree, xmlNode* signature, xmlNs* dsig,
                                    const QualifyingPropertiesData& data) {
  XmlNodePtr object(tree.element(dsig, "Object"));
  // QualifyingProperties declares the XAdES namespace on itself and takes it, so the declaration
  // does not depend on the Signature's ancestors.
  xmlNode* qualifying = tree.child(object.get(), nullptr, "QualifyingProperties");
  xmlNs* xades = tree.namespaceOn(qualifying, kXadesNamespace, kXadesPrefix);
  if (xades != nullptr) xmlSetNs(qualifying, xades);
  tree.attribute(qualifying, "Id", data.ids.properties.c_str());
  tree.attribute(qualifying, "Target", data.target.c_str());

  xmlNode* signedProperties = tree.child(qualifying, xades, "SignedProperties");
  tree.attribute(signedProperties, "Id", data.ids.signedProperties.c_str());
  xmlNode* signedSignatureProperties = tree.child(signedProperties, xades, "SignedSignatureProperties");
  // The children of SignedSignatureProperties are added here and in the calls below in the XAdES
  // sequence order: SigningTime, signing certificate, SignaturePolicyIdentifier. The data object
  // properties go into SignedProperties after that element.
  tree.child(signedSignatureProperties, xades, "SigningTime", data.signingTime.c_str());
  addDataObjectProperties(tree, signedProperties, xades, data);
  addSigningCertificate(tree, signedSignatureProperties, xades, dsig, data);
  tree.child(tree.child(signedSignatureProperties, xades, "SignaturePolicyIdentifier"), xades,
             "SignaturePolicyImplied");

  // Build failures are checked once, here, before anything touches the Signature; on failure the
  // handle frees the whole Object.
  if (!tree.ok() || !tree.linked(object.get(), [&](xmlNode* node) { return xmlAddChild(signature, node); })) {
    return nullptr;
  }
  object.release();
  // The caller gets the SignedProperties element itself, now part of the Signature.
  return signedProperties;
}
