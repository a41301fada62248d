// The fresh identifiers of one signature: "id-" and a 36-character lower-case GUID text, so
// that every Id is an NCName (an xs:ID may not begin with a digit).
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

// "id-" followed by a new GUID text.
std::string newElementId();
