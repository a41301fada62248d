/*
 * Inspects one XAdES signature element and sorts what it finds into three lists of messages:
 * faults that make it no XAdES signature, departures from the baseline profile, and remarks that
 * decide nothing. checkXadesStructure runs six checks in a fixed order, and each one appends to
 * the same StructureFindings. No check stops another, so the order of the calls only sets the
 * order of the messages. The checks read the signature through the shared XML helpers and compare
 * URI references with Ids through namesElement. The signer certificate is used only to match an
 * IssuerSerial against the signer's serial number and issuer name. commitmentTypeOf reads the
 * commitment Identifier on its own, apart from the checks.
 */
#include "validation/xades_structure.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "platform/linux/openssl_handles.h"
#include "validation/pki_handles.h"
#include "validation/signature_verification.h"
#include "validation/xades_elements.h"

namespace {

// Exact digest URIs counted as weak; checkAlgorithmsAndIds also treats any Algorithm containing
// "-sha1" or "-md5" as weak, which catches signature-method URIs that name the digest inside their
// text, such as one ending in rsa-sha1.
constexpr const char* kWeakDigestMethods[] = {kSha1DigestUri, kMd5DigestUri};

// Each element of the signature's own subtree, a counter-signature's excluded.
void forEachOwnElement(const xmlNode* signature, const std::function<void(const xmlNode*)>& visit) {
  // An explicit stack rather than recursion: each element is visited once, before its children.
  std::vector<const xmlNode*> pending{signature};
  while (!pending.empty()) {
    const xmlNode* element = pending.back();
    pending.pop_back();
    visit(element);
    // Children are pushed last to first, so the first child ends up on top and the elements are
    // visited in document order.
    for (const xmlNode* child = element->last; child != nullptr; child = child->prev) {
      // A nested ds:Signature is never pushed, so its whole subtree is skipped, and so are text
      // and comment nodes; the root is pushed directly and is visited even though it is itself a
      // Signature.
      if (child->type == XML_ELEMENT_NODE && !isElementNamed(child, kDsigNamespace, "Signature")) pending.push_back(child);
    }
  }
}

bool namesElement(const std::string& uri, const std::string& id) {
  // An empty Id never matches. For Id "S1", both "#S1" and "#xpointer(id('S1'))" match, but "S1"
  // without the hash does not.
  return !id.empty() && (uri == "#" + id || uri == "#xpointer(id('" + id + "'))");
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A component of a name with the blanks at its ends and around '=' and '+' gone, in one case.
std::string comparablePart(const std::string& part) {
  std::string out;
  for (const char c : part) {
    // Worked example: " CN = Test CA " becomes "cn=test ca"; the leading blank is dropped, the
    // blank before '=' is popped, the blank after '=' is skipped, and the trailing blank is
    // trimmed. Blanks inside a value stay.
    if (isBlank(c) && (out.empty() || out.back() == '=' || out.back() == '+')) continue;
    if (c == '=' || c == '+') {
      while (!out.empty() && isBlank(out.back())) out.pop_back();
    }
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  while (!out.empty() && isBlank(out.back())) out.pop_back();
  return out;
}

// A name's text in a form two writings of one name share, its components in the order given
// or reversed.
std::string comparableName(const std::string& name, bool reversed) {
  // The list starts with one empty part, so characters before the first comma have somewhere to
  // go; an empty name yields the single part "" and the text ",".
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A comma preceded by a backslash stays inside its part, so "CN=A\, B,O=C" splits into "CN=A\,
    // B" and "O=C".
    if (name[i] == ',' && (i == 0 || name[i - 1] != '\\')) {
      parts.emplace_back();
    } else {
      parts.back() += name[i];
    }
  }
  // Example: "CN=A, O=B" gives "cn=a,o=b," in order and "o=b,cn=a," reversed. Every part, the last
  // included, is followed by a comma.
  if (reversed) std::reverse(parts.begin(), parts.end());
  std::string joined;
  for (const std::string& part : parts) joined += comparablePart(part) + ",";
  return joined;
}

void checkTarget(const xmlNode* signature, StructureFindings& findings) {
  const std::string target = attributeOf(qualifyingPropertiesOf(signature), "Target");
  // A signature without an Id has an empty idOf, which namesElement never matches, so such a
  // signature always gets this fault.
  if (!namesElement(target, idOf(signature))) {
    findings.faults.push_back("QualifyingProperties' Target \"" + target + "\" does not name this signature (Id \"" +
                              idOf(signature) + "\")");
  }
}

void checkSignedPropertiesSigned(const xmlNode* signature, StructureFindings& findings) {
  const xmlNode* signedProperties = childElement(qualifyingPropertiesOf(signature), kXadesNamespace, "SignedProperties");
  const std::string id = idOf(signedProperties);
  for (const xmlNode* reference : referencesOf(signature)) {
    // Both conditions must hold on the same Reference. If SignedProperties has no Id, no URI can
    // name it, so the fault is recorded.
    if (attributeOf(reference, "Type") == kSignedPropertiesTypeUri && namesElement(attributeOf(reference, "URI"), id)) return;
  }
  findings.faults.push_back("SignedInfo has no Reference of Type \"" + std::string(kSignedPropertiesTypeUri) +
                            "\" to the SignedProperties (Id \"" + id + "\")");
}

void checkSigningTime(const xmlNode* signature, StructureFindings& findings) {
  const xmlNode* element = childElement(signedSignaturePropertiesOf(signature), kXadesNamespace, "SigningTime");
  // A missing SigningTime is only a departure, while an unreadable one is a fault.
  if (element == nullptr) {
    findings.departures.push_back("the signature has no SigningTime");
    return;
  }
  const std::string time = signingTimeTextOf(signature);
  // A time that reads as one ends in its zone: "Z" for UTC, else an offset.
  if (!signingTimeOf(signature)) {
    findings.faults.push_back("the SigningTime \"" + time + "\" is not a time");
  } else if (time.back() != 'Z') {
    findings.departures.push_back("the SigningTime \"" + time + "\" is not in UTC");
  }
}

void checkIssuerSerial(const xmlNode* certificate, X509* signer, StructureFindings& findings) {
  const xmlNode* issuerSerial = childElement(certificate, kXadesNamespace, "IssuerSerial");
  if (issuerSerial == nullptr) return;
  // The serial is turned into decimal through a BIGNUM. If either conversion fails, decimal stays
  // null and the fault is recorded with "?" as the serial.
  BignumPtr serial(ASN1_INTEGER_to_BN(X509_get0_serialNumber(signer), nullptr));
  OpenSslString decimal(serial ? BN_bn2dec(serial.get()) : nullptr);
  const std::string written = textOf(childElement(issuerSerial, kDsigNamespace, "X509SerialNumber"));
  // The text must match exactly: a serial of 0x07 becomes "7", so a written "07" or a hex form
  // does not match.
  if (!decimal || written != decimal.get()) {
    findings.faults.push_back("the SigningCertificate's X509SerialNumber " + written +
                              " is not the signer's serial number " + (decimal ? decimal.get() : std::string("?")));
  }
  const std::string issuer = textOf(childElement(issuerSerial, kDsigNamespace, "X509IssuerName"));
  const std::string actual = nameLine(X509_get_issuer_name(signer));
  // The written issuer passes if its components match the signer's issuer in the same order or
  // reversed. A mismatch is only a remark, never a fault.
  if (comparableName(issuer, false) != comparableName(actual, false) &&
      comparableName(issuer, true) != comparableName(actual, false)) {
    findings.remarks.push_back("the SigningCertificate's X509IssuerName \"" + issuer + "\" reads otherwise than the signer's issuer " + actual);
  }
}

void checkSigningCertificateProperty(const xmlNode* signature, X509* signer, StructureFindings& findings) {
  const xmlNode* properties = signedSignaturePropertiesOf(signature);
  const xmlNode* older = childElement(properties, kXadesNamespace, "SigningCertificate");
  // When both properties are present, the older one decides. Nothing inside SigningCertificateV2
  // is compared with the signer here.
  if (older != nullptr) {
    findings.departures.push_back("SigningCertificate stands in place of SigningCertificateV2");
    checkIssuerSerial(childElement(older, kXadesNamespace, "Cert"), signer, findings);
  } else if (childElement(properties, kXadesNamespace, "SigningCertificateV2") == nullptr) {
    findings.departures.push_back("the signature has no SigningCertificateV2");
  }
}

const xmlNode* dataObjectFormatFor(const xmlNode* signature, const std::string& referenceId) {
  const xmlNode* signedProperties = childElement(qualifyingPropertiesOf(signature), kXadesNamespace, "SignedProperties");
  const xmlNode* dataObjects = childElement(signedProperties, kXadesNamespace, "SignedDataObjectProperties");
  for (const xmlNode* format = dataObjects != nullptr ? dataObjects->children : nullptr; format != nullptr; format = format->next) {
    // Only the "#Id" form is matched here, not the xpointer form that namesElement also accepts.
    if (isElementNamed(format, kXadesNamespace, "DataObjectFormat") && attributeOf(format, "ObjectReference") == "#" + referenceId) {
      return format;
    }
  }
  return nullptr;
}

const xmlNode* objectNamed(const xmlNode* signature, const std::string& uri) {
  for (const xmlNode* object = signature->children; object != nullptr; object = object->next) {
    if (isElementNamed(object, kDsigNamespace, "Object") && namesElement(uri, idOf(object))) return object;
  }
  return nullptr;
}

void checkDataObjectFormats(const xmlNode* signature, StructureFindings& findings) {
  for (const xmlNode* reference : referencesOf(signature)) {
    // The Reference to SignedProperties is not a signed data object and needs no DataObjectFormat.
    if (attributeOf(reference, "Type") == kSignedPropertiesTypeUri) continue;
    const std::string uri = attributeOf(reference, "URI");
    const std::string named = "the Reference URI=\"" + uri + "\"";
    const xmlNode* format = dataObjectFormatFor(signature, idOf(reference));
    const std::string mimeType = textOf(childElement(format, kXadesNamespace, "MimeType"));
    if (format == nullptr || mimeType.empty()) {
      findings.departures.push_back(named + " has no DataObjectFormat with a MimeType");
      continue;
    }
    const xmlNode* object = objectNamed(signature, uri);
    const std::string objectType = attributeOf(object, "MimeType");
    // With no matching ds:Object, or one without a MimeType attribute, objectType is empty and
    // nothing is compared.
    if (!objectType.empty() && objectType != mimeType) {
      findings.departures.push_back("the DataObjectFormat of " + named + " says " + mimeType + ", its ds:Object " + objectType);
    }
  }
}

void checkAlgorithmsAndIds(const xmlNode* signature, StructureFindings& findings) {
  forEachOwnElement(signature, [&](const xmlNode* element) {
    const std::string id = attributeOf(element, "Id");
    // xmlHasProp tells an absent Id apart from an empty one. Id="" is present and fails NCName
    // validation, and xmlValidateNCName returns 0 only for a valid name.
    if (xmlHasProp(const_cast<xmlNode*>(element), xmlText("Id")) != nullptr && xmlValidateNCName(xmlText(id.c_str()), 0) != 0) {
      findings.departures.push_back("the Id \"" + id + "\" is not an NCName");
    }
    const bool method = isElementNamed(element, kDsigNamespace, "DigestMethod") || isElementNamed(element, kDsigNamespace, "SignatureMethod");
    const std::string algorithm = attributeOf(element, "Algorithm");
    // The weakness test runs on every element, but it is reported only for DigestMethod and
    // SignatureMethod, whose local name then appears in the message.
    const bool weak = std::any_of(std::begin(kWeakDigestMethods), std::end(kWeakDigestMethods),
                                  [&](const char* uri) { return algorithm == uri; }) ||
                      algorithm.find("-sha1") != std::string::npos || algorithm.find("-md5") != std::string::npos;
    if (method && weak) findings.departures.push_back("the " + std::string(reinterpret_cast<const char*>(element->name)) + " " + algorithm + " is too weak");
  });
}

}  // namespace

StructureFindings checkXadesStructure(const xmlNode* signature, X509* signer) {
  StructureFindings findings;
  checkTarget(signature, findings);
  checkSignedPropertiesSigned(signature, findings);
  checkSigningTime(signature, findings);
  checkSigningCertificateProperty(signature, signer, findings);
  checkDataObjectFormats(signature, findings);
  checkAlgorithmsAndIds(signature, findings);
  return findings;
}

std::string commitmentTypeOf(const xmlNode* signature) {
  const xmlNode* signedProperties = childElement(qualifyingPropertiesOf(signature), kXadesNamespace, "SignedProperties");
  const xmlNode* dataObjects = childElement(signedProperties, kXadesNamespace, "SignedDataObjectProperties");
  const xmlNode* indication = childElement(dataObjects, kXadesNamespace, "CommitmentTypeIndication");
  // Each step goes through childElement, so a missing element anywhere along the chain ends in the
  // empty Identifier that the header promises.
  return textOf(childElement(childElement(indication, kXadesNamespace, "CommitmentTypeId"), kXadesNamespace, "Identifier"));
}
