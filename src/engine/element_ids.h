// The fresh identifiers of one signature: bare 36-character lower-case GUID texts.
#pragma once

#include <string>

struct ElementIds {
  std::string reference;          // the signed-properties Reference
  std::string signatureValue;     // SignatureValue
  std::string properties;         // QualifyingProperties
  std::string signedProperties;   // SignedProperties
  std::string target;             // the Signature, when it has no Id of its own

  static ElementIds generate();
};

// 8-4-4-4-12 lower-case hex digits of 16 random bytes (a version 4 UUID).
std::string newGuidText();
