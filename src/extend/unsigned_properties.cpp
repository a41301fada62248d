/*
 * Builds the unsigned signature properties as XML text by joining strings. Each element takes its
 * qualified name from the SignatureDocument's own prefixes, and each binary value (a time-stamp
 * token, a certificate's DER, a CRL, an OCSP response) becomes base64 content. Both time-stamp
 * elements share one body: a CanonicalizationMethod naming Canonical XML, then the
 * EncapsulatedTimeStamp. They differ only in their tags: XAdES for SignatureTimeStamp, and the
 * archive namespace for ArchiveTimeStamp and TimeStampValidationData.
 */
#include "extend/unsigned_properties.h"

#include "engine/signature_uris.h"
#include "encoding/base64_codec.h"

namespace {

// Lines of 64 characters, as the product writes its own values.
std::string base64Of(const Der& bytes) { return base64EncodeToString(bytes.data(), bytes.size(), PEM_NONE); }

std::string element(const SignatureDocument& document, const char* localName, const std::string& content) {
  const std::string name = document.xadesName(localName);
  return "<" + name + ">" + content + "</" + name + ">";
}

std::string encapsulated(const SignatureDocument& document, const char* localName, const std::vector<Der>& values) {
  std::string content;
  for (const Der& value : values) content += element(document, localName, base64Of(value));
  return content;
}

std::string timeStampContent(const SignatureDocument& document, const Der& token) {
  // dsigStartTag gives the tag still open, so the Algorithm attribute is added to it and "/>"
  // closes it as an empty element.
  const std::string method = document.dsigStartTag("CanonicalizationMethod") + " Algorithm=\"" + kCanonicalXmlUri + "\"/>";
  return method + element(document, "EncapsulatedTimeStamp", base64Of(token));
}

std::string archiveElement(const SignatureDocument& document, const char* localName, const std::string& content) {
  // The archive start tag is also left open; ">" closes it here, before the content and the
  // complete end tag.
  return document.xades141StartTag(localName) + ">" + content + document.xades141EndTag(localName);
}

}  // namespace

std::string signatureTimeStampElement(const SignatureDocument& document, const Der& token) {
  return element(document, "SignatureTimeStamp", timeStampContent(document, token));
}

std::string archiveTimeStampElement(const SignatureDocument& document, const Der& token) {
  return archiveElement(document, "ArchiveTimeStamp", timeStampContent(document, token));
}

std::string timeStampValidationDataElement(const SignatureDocument& document, const std::vector<X509*>& certificates,
                                           const std::vector<Der>& crls, const std::vector<Der>& ocspResponses) {
  std::string content;
  if (!certificates.empty()) content += certificateValuesElement(document, certificates);
  if (!crls.empty() || !ocspResponses.empty()) content += revocationValuesElement(document, crls, ocspResponses);
  // When there is nothing to record, the result is an empty string rather than an empty element,
  // so the caller can leave it out. With certificates alone, the element holds only
  // CertificateValues.
  return content.empty() ? content : archiveElement(document, "TimeStampValidationData", content);
}

std::string certificateValuesElement(const SignatureDocument& document, const std::vector<X509*>& certificates) {
  std::vector<Der> values;
  for (X509* certificate : certificates) values.push_back(derOf(certificate, i2d_X509));
  return element(document, "CertificateValues", encapsulated(document, "EncapsulatedX509Certificate", values));
}

std::string revocationValuesElement(const SignatureDocument& document, const std::vector<Der>& crls,
                                    const std::vector<Der>& ocspResponses) {
  std::string content;
  if (!crls.empty()) content += element(document, "CRLValues", encapsulated(document, "EncapsulatedCRLValue", crls));
  if (!ocspResponses.empty()) {
    content += element(document, "OCSPValues", encapsulated(document, "EncapsulatedOCSPValue", ocspResponses));
  }
  // RevocationValues is written even when both lists are empty; timeStampValidationDataElement
  // calls this only when one of them has values.
  return element(document, "RevocationValues", content);
}
