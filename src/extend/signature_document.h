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

#include "engine/libxml_handles.h"
#include "extend/pki_handles.h"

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

  // The digest of ds:SignatureValue in Canonical XML 1.0, where it stands in the document.
  Der signatureValueDigest(const EVP_MD* digest) const;

  // The signature's SigningTime in seconds since 1970; nothing when it has none it can read.
  std::optional<long long> signingTime() const;

  // The certificates of ds:KeyInfo, the signer's first.
  std::vector<X509Ptr> keyInfoCertificates() const;

  bool hasSignatureTimeStamp() const { return hasUnsignedProperty("SignatureTimeStamp"); }
  // The token of the first SignatureTimeStamp; empty when there is none.
  Der firstTimeStampToken() const;
  bool hasValidationData() const {
    return hasUnsignedProperty("CertificateValues") || hasUnsignedProperty("RevocationValues");
  }

  // Qualified names for new elements as the document's scope has them where they go (the
  // deepest of QualifyingProperties, UnsignedProperties, UnsignedSignatureProperties there is):
  // "xades:SignatureTimeStamp", and for XML-DSig either "ds:CanonicalizationMethod" or a name
  // with its own declaration.
  std::string xadesName(const char* localName) const { return xadesPrefix + localName; }
  std::string dsigStartTag(const char* localName) const;

  // The document with `properties` (elements written with the names above) added at the end
  // of UnsignedSignatureProperties, which is made where it does not exist yet.
  std::string withUnsignedSignatureProperties(const std::string& properties) const;

 private:
  bool hasUnsignedProperty(const char* localName) const;
  void findSignature(const std::string& signatureId);

  std::string text;
  XmlDocPtr document;
  std::unordered_map<const xmlNode*, ElementSpan> spans;
  const xmlNode* signatureValue = nullptr;
  const xmlNode* keyInfo = nullptr;
  const xmlNode* qualifyingProperties = nullptr;
  const xmlNode* signedSignatureProperties = nullptr;
  const xmlNode* unsignedProperties = nullptr;
  const xmlNode* unsignedSignatureProperties = nullptr;
  std::string xadesPrefix;
  std::string dsigPrefix;  // empty when XML-DSig has no prefix in scope there
};
