#include "engine/qualifying_properties.h"

#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"

namespace {

void addDigest(xmlNode* parent, xmlNs* dsig, const char* digestUri, const std::string& digestBase64) {
  setAttribute(addChild(parent, dsig, "DigestMethod"), "Algorithm", digestUri);
  addChild(parent, dsig, "DigestValue", digestBase64.c_str());
}

// SigningCertificate with the issuer and serial number, or, in the baseline properties,
// SigningCertificateV2 with the certificate's digest alone.
void addSigningCertificate(xmlNode* signedSignatureProperties, xmlNs* xades, xmlNs* dsig,
                           const QualifyingPropertiesData& data) {
  const bool baseline = data.method.baselineProperties;
  xmlNode* cert = addChild(
      addChild(signedSignatureProperties, xades, baseline ? "SigningCertificateV2" : "SigningCertificate"), xades,
      "Cert");
  addDigest(addChild(cert, xades, "CertDigest"), dsig, data.method.digestUri, data.certificate.digestBase64);
  if (baseline) return;
  xmlNode* issuerSerial = addChild(cert, xades, "IssuerSerial");
  addChild(issuerSerial, dsig, "X509IssuerName", data.certificate.issuerName.c_str());
  addChild(issuerSerial, dsig, "X509SerialNumber", data.certificate.serialNumber.c_str());
}

// A DataObjectFormat per data reference, then the commitment.
void addDataObjectProperties(xmlNode* signedProperties, xmlNs* xades, const QualifyingPropertiesData& data) {
  if (data.dataObjectFormats.empty() && data.commitmentType == nullptr) return;
  xmlNode* properties = addChild(signedProperties, xades, "SignedDataObjectProperties");
  for (const DataObjectFormat& format : data.dataObjectFormats) {
    xmlNode* element = addChild(properties, xades, "DataObjectFormat");
    setAttribute(element, "ObjectReference", format.objectReference.c_str());
    addChild(element, xades, "MimeType", format.mimeType.c_str());
  }
  if (data.commitmentType == nullptr) return;
  xmlNode* indication = addChild(properties, xades, "CommitmentTypeIndication");
  addChild(addChild(indication, xades, "CommitmentTypeId"), xades, "Identifier", data.commitmentType);
  addChild(indication, xades, "AllSignedDataObjects");
}

bool hasElementChildren(const xmlNode* node) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) return true;
  }
  return false;
}

// A template's own KeyInfo (a placeholder, or one naming the key otherwise) gets the
// certificate. XML-Signature allows one KeyInfo.
void addToKeyInfo(xmlNode* keyInfo, xmlNs* dsig, const SignerCertificate& certificate, X509DataPlacement placement) {
  xmlNode* x509Data = firstChildElement(keyInfo, kDsigNamespace, "X509Data");
  if (x509Data == nullptr || (placement == X509DataPlacement::EmptyOrNew && hasElementChildren(x509Data))) {
    x509Data = addChild(keyInfo, dsig, "X509Data");
  }
  xmlNode* x509Certificate = addChild(x509Data, dsig, "X509Certificate", certificate.base64Text.c_str());
  // The signer's certificate comes first, before what the template put there.
  if (placement == X509DataPlacement::FirstOfTemplate && x509Data->children != x509Certificate) {
    xmlUnlinkNode(x509Certificate);
    xmlAddPrevSibling(x509Data->children, x509Certificate);
  }
}

}  // namespace

bool insertKeyInfo(xmlNode* signature, xmlNode* ownKeyInfo, xmlNs* dsig, const SignerCertificate& certificate,
                   X509DataPlacement placement) {
  if (ownKeyInfo != nullptr) {
    addToKeyInfo(ownKeyInfo, dsig, certificate, placement);
    return true;
  }
  XmlNodePtr keyInfo(xmlNewNode(dsig, xmlText("KeyInfo")));
  if (!keyInfo) return false;
  addChild(addChild(keyInfo.get(), dsig, "X509Data"), dsig, "X509Certificate", certificate.base64Text.c_str());
  // XML-Signature orders KeyInfo before every Object; a verifier refuses it after one.
  if (xmlNode* firstObject = firstChildElement(signature, kDsigNamespace, "Object")) {
    return xmlAddPrevSibling(firstObject, keyInfo.release()) != nullptr;
  }
  return xmlAddChild(signature, keyInfo.release()) != nullptr;
}

xmlNode* appendQualifyingProperties(xmlNode* signature, xmlNs* dsig, const QualifyingPropertiesData& data) {
  XmlNodePtr object(xmlNewNode(dsig, xmlText("Object")));
  if (!object) return nullptr;
  xmlNode* qualifying = addChild(object.get(), nullptr, "QualifyingProperties");
  xmlNs* xades = xmlNewNs(qualifying, xmlText(kXadesNamespace), xmlText(kXadesPrefix));
  xmlSetNs(qualifying, xades);
  setAttribute(qualifying, "Id", data.ids.properties.c_str());
  setAttribute(qualifying, "Target", data.target.c_str());

  xmlNode* signedProperties = addChild(qualifying, xades, "SignedProperties");
  setAttribute(signedProperties, "Id", data.ids.signedProperties.c_str());
  xmlNode* signedSignatureProperties = addChild(signedProperties, xades, "SignedSignatureProperties");
  addChild(signedSignatureProperties, xades, "SigningTime", data.signingTime.c_str());
  addDataObjectProperties(signedProperties, xades, data);
  addSigningCertificate(signedSignatureProperties, xades, dsig, data);
  addChild(addChild(signedSignatureProperties, xades, "SignaturePolicyIdentifier"), xades, "SignaturePolicyImplied");

  if (xmlAddChild(signature, object.release()) == nullptr) return nullptr;
  return signedProperties;
}
