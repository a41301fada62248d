// A signed document as the extension reads it: its one XAdES signature found in the tree,
// and where, in the document's own bytes, unsigned properties go. The document is never
// serialized again: what is added is spliced into the original text, so every byte outside
// the added elements stays as it was.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/canonical_xml.h"
#include "engine/libxml_handles.h"
#include "validation/kept_time_stamps.h"
#include "validation/pki_handles.h"

// Where an element sits in the document's bytes: just past its start tag's name and
// attributes (at its '>' or "/>"), and just past its end.
struct ElementSpan {
  std::size_t startTagClose = 0;
  std::size_t end = 0;
};

class SignatureDocument {
 public:
  // Parses a UTF-8 document and finds the XAdES signature whose Id is `signatureId` (a
  // top-level one or a counter-signature), or without one the document's one top-level
  // signature; fails NotExtendable otherwise, naming the Ids when there are several.
  explicit SignatureDocument(std::string text, const std::string& signatureId = "");

  // The parsed document and the signature in it, for the checks that read them.
  xmlDoc* tree() const { return document.get(); }
  const xmlNode* signature() const { return signatureElement; }

  bool hasSignatureTimeStamp() const { return signatureTimeStampOf(signatureElement) != nullptr; }
  bool hasValidationData() const {
    return hasUnsignedProperty("CertificateValues") || hasUnsignedProperty("RevocationValues");
  }
  // The certificates the signature carries for validation: KeyInfo's, CertificateValues' and
  // those of every TimeStampValidationData.
  std::vector<X509Ptr> carriedCertificates() const;

  // Qualified names for new elements as the document's scope has them where they go (the
  // deepest of QualifyingProperties, UnsignedProperties, UnsignedSignatureProperties there is):
  // "xades:SignatureTimeStamp", and for XML-DSig either "ds:CanonicalizationMethod" or a name
  // with its own declaration.
  std::string xadesName(const char* localName) const { return xadesPrefix + localName; }
  std::string dsigStartTag(const char* localName) const;
  // The start tag (without its '>') and end tag of a new element in the archive namespace,
  // declared on it where no prefix is in scope.
  std::string xades141StartTag(const char* localName) const;
  std::string xades141EndTag(const char* localName) const;

  // The document with `properties` (elements written with the names above) added at the end
  // of UnsignedSignatureProperties, which is made where it does not exist yet.
  std::string withUnsignedSignatureProperties(const std::string& properties) const;

 private:
  bool hasUnsignedProperty(const char* localName) const;
  void findSignature(const std::string& signatureId);

  std::string text;
  XmlDocPtr document;
  std::unordered_map<const xmlNode*, ElementSpan> spans;
  const xmlNode* signatureElement = nullptr;
  const xmlNode* qualifyingProperties = nullptr;
  const xmlNode* unsignedProperties = nullptr;
  const xmlNode* unsignedSignatureProperties = nullptr;
  std::string xadesPrefix;
  std::string dsigPrefix;  // empty when XML-DSig has no prefix in scope there
  std::string xades141Prefix;  // empty when the archive namespace has no prefix in scope there
};
