/*
 * Gathers the certificates and revocation values that a signature carries in its unsigned
 * signature properties into one KeptValues. keptValues finds UnsignedSignatureProperties and reads
 * its own CertificateValues and RevocationValues first. It then reads those of each
 * TimeStampValidationData child, in document order. keep appends every block to the same lists, so
 * a value kept in two places appears twice. valuesOf drops values whose base64 content decodes to
 * nothing, and keep drops certificates that DER parsing rejects.
 */
#include "validation/kept_values.h"

#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "validation/xades_elements.h"

namespace {

// A null parent gives an empty list, so a missing CertificateValues, OCSPValues or CRLValues adds
// nothing.
std::vector<Der> valuesOf(const xmlNode* parent, const char* localName) {
  std::vector<Der> values;
  for (const xmlNode* value = parent != nullptr ? parent->children : nullptr; value != nullptr; value = value->next) {
    if (!isElementNamed(value, kXadesNamespace, localName)) continue;
    const std::string bytes = base64Content(value);
    // An empty decoding is skipped rather than kept as a zero-length value.
    if (!bytes.empty()) values.emplace_back(bytes.begin(), bytes.end());
  }
  return values;
}

void append(std::vector<Der>& to, std::vector<Der> from) {
  for (Der& value : from) to.push_back(std::move(value));
}

// One CertificateValues and one RevocationValues, wherever they stand.
void keep(const xmlNode* certificateValues, const xmlNode* revocationValues, KeptValues& kept) {
  for (const Der& der : valuesOf(certificateValues, "EncapsulatedX509Certificate")) {
    const unsigned char* in = der.data();
    // A value that d2i_X509 cannot parse is left out, so the list can be shorter than the number
    // of elements in the XML.
    if (X509Ptr certificate{d2i_X509(nullptr, &in, static_cast<long>(der.size()))}) kept.certificates.push_back(std::move(certificate));
  }
  append(kept.revocation.ocspResponses,
         valuesOf(childElement(revocationValues, kXadesNamespace, "OCSPValues"), "EncapsulatedOCSPValue"));
  append(kept.revocation.crls, valuesOf(childElement(revocationValues, kXadesNamespace, "CRLValues"), "EncapsulatedCRLValue"));
}

}  // namespace

const xmlNode* unsignedSignaturePropertiesOf(const xmlNode* signature) {
  const xmlNode* unsignedProperties = childElement(qualifyingPropertiesOf(signature), kXadesNamespace, "UnsignedProperties");
  return childElement(unsignedProperties, kXadesNamespace, "UnsignedSignatureProperties");
}

KeptValues keptValues(const xmlNode* signature) {
  KeptValues kept;
  const xmlNode* properties = unsignedSignaturePropertiesOf(signature);
  keep(childElement(properties, kXadesNamespace, "CertificateValues"),
       childElement(properties, kXadesNamespace, "RevocationValues"), kept);
  // Only direct children in the 1.4.1 namespace count; other properties among them are passed
  // over.
  for (const xmlNode* property = properties != nullptr ? properties->children : nullptr; property != nullptr;
       property = property->next) {
    if (!isElementNamed(property, kXades141Namespace, "TimeStampValidationData")) continue;
    keep(childElement(property, kXadesNamespace, "CertificateValues"), childElement(property, kXadesNamespace, "RevocationValues"),
         kept);
  }
  return kept;
}
