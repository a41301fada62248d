// The fresh identifiers of one signature: "id-" and a 36-character lower-case GUID text, so
// that every Id is an NCName (an xs:ID may not begin with a digit).
#pragma once

#include <string>
#include <unordered_set>

// Makes Ids that equal none already in the document: a document may hold earlier signatures,
// whose Ids have the same shape.
class FreshIds {
 public:
  FreshIds() = default;
  explicit FreshIds(std::unordered_set<std::string> taken) : taken(std::move(taken)) {}

  // "id-" followed by a new GUID text, never one given before or taken.
  std::string next();

  // Whether `id` has the shape of the Ids made here (only such an Id can equal one).
  static bool madeLike(const std::string& id);

 private:
  std::unordered_set<std::string> taken;
};

struct ElementIds {
  std::string reference;          // the signed-properties Reference
  std::string signatureValue;     // SignatureValue
  std::string properties;         // QualifyingProperties
  std::string signedProperties;   // SignedProperties
  std::string target;             // the Signature, when it has no Id of its own

  static ElementIds generate(FreshIds& fresh);
};

// 8-4-4-4-12 lower-case hex digits of 16 random bytes (a version 4 UUID).
std::string newGuidText();
