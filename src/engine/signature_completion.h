// One call of completeSignature: a template in, a signed document out, in a fixed order
// of steps whose first failure decides the result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/canonical_xml.h"
#include "engine/element_ids.h"
#include "engine/signed_document_output.h"
#include "engine/libxml_handles.h"
#include "engine/sign_engine.h"
#include "engine/signature_method.h"
#include "engine/signature_parts.h"
#include "engine/xml_building.h"

class SignatureCompletion {
 public:
  explicit SignatureCompletion(Commitment commitment) : commitment(commitment) {}

  // Absent texts answer 6. The certificate text ends at its first zero character, as the
  // text the page's method passes does; so does the document's hex text.
  int run(TextArgument certificateText, TextArgument documentHex, SignedDocumentOutput& output);

 private:
  int readTemplate(std::string_view documentHex, SignedDocumentOutput& output);
  int examineTemplate();
  int examineMethods();
  int addQualifyingProperties(const char* certificateText);
  int referenceSignedProperties();
  int signSignedInfo(const char* certificateText);
  int placeSignatureValue(const std::string& signatureBase64);
  int writeSignedDocument(SignedDocumentOutput& output);
  std::string signatureTarget();
  xmlNode* referenceToFollow() const;

  Commitment commitment;
  FreshIds freshIds;
  ElementIds ids;
  XmlDocPtr document;
  std::size_t templateBytes = 0;
  SignatureParts parts;
  xmlNs* dsig = nullptr;
  const SignatureMethod* method = nullptr;
  xmlNode* canonicalizationElement = nullptr;
  Canonicalization canonicalization;
  xmlNode* signedProperties = nullptr;
  TreeBuilding tree;
};
