// One call of completeSignature: a template in, a signed document out, in a fixed order
// of steps whose first failure decides the result.
#pragma once

#include <string>

#include "engine/element_ids.h"
#include "engine/libxml_handles.h"
#include "engine/sign_engine.h"
#include "engine/signature_method.h"
#include "engine/signature_parts.h"

class SignatureCompletion {
 public:
  explicit SignatureCompletion(Commitment commitment) : commitment(commitment) {}

  int run(const char* certificateText, const char* documentHex, std::string& signedDocumentHex);

 private:
  int readTemplate(const char* documentHex);
  int examineTemplate();
  int addQualifyingProperties(const char* certificateText);
  int referenceSignedProperties();
  int signSignedInfo(const char* certificateText);
  void placeSignatureValue(const std::string& signatureBase64);
  int writeSignedDocument(std::string& signedDocumentHex);
  std::string signatureTarget();

  Commitment commitment;
  ElementIds ids = ElementIds::generate();
  XmlDocPtr document;
  SignatureParts parts;
  xmlNs* dsig = nullptr;
  const SignatureMethod* method = nullptr;
  xmlNode* signedProperties = nullptr;
};
