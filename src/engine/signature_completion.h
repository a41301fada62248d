// One call of completeSignature: a template in, a signed document out, in a fixed order
// of steps whose first failure decides the result.
#pragma once

#include <string>

#include "engine/element_ids.h"
#include "engine/libxml_handles.h"
#include "engine/sign_engine.h"

class SignatureCompletion {
 public:
  SignatureCompletion(SignEngine& engine, Commitment commitment) : engine(engine), commitment(commitment) {}

  int run(const char* certificateText, const char* documentHex, std::string& signedDocumentHex);

 private:
  int readTemplate(const char* documentHex);
  int examineTemplate();
  void findSignatureElement(xmlNode* signedInfo);
  int addQualifyingProperties(const char* certificateText);
  int referenceSignedProperties();
  int signSignedInfo(const char* certificateText);
  int writeSignedDocument(std::string& signedDocumentHex);
  std::string signatureTarget();

  SignEngine& engine;
  Commitment commitment;
  ElementIds ids = ElementIds::generate();
  XmlDocPtr document;
  XPathContextPtr xpath;
  xmlNode* signature = nullptr;
  xmlNs* dsig = nullptr;
  xmlNode* signedProperties = nullptr;
};
