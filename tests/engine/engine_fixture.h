// A signer in a temporary store, an engine, and templates built from their parts.
#pragma once

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>

#include "engine/sign_engine.h"
#include "page_actions.h"
#include "temporary_store.h"

inline const std::string kEnvelopedReference =
    "<ds:Reference URI=\"\"><ds:Transforms><ds:Transform "
    "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></ds:Transforms>"
    "<ds:DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
    "<ds:DigestValue>2jmj7l5rSw0yVb/vlWAYkK/YBwk=</ds:DigestValue></ds:Reference>";

inline const std::string kSha1Uri = "http://www.w3.org/2000/09/xmldsig#sha1";
inline const std::string kSha256Uri = "http://www.w3.org/2001/04/xmlenc#sha256";

inline std::string referenceTo(const std::string& uri, const std::string& digestMethod = kSha1Uri) {
  return "<ds:Reference URI=\"" + uri + "\"><ds:DigestMethod Algorithm=\"" + digestMethod +
         "\"/><ds:DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</ds:DigestValue></ds:Reference>";
}

// Ids the engine makes: "id-" and a lower-case GUID, so that they are NCNames.
inline bool isGeneratedId(const std::string& id) {
  return id.size() == 39 && id.rfind("id-", 0) == 0 &&
         id.find_first_not_of("0123456789abcdef-", 3) == std::string::npos;
}


// A Reference to `uri` whose digest, with `digestMethod` (SHA-1, -256, -384 or -512), is right
// for this canonical text of what it names; with the enveloped-signature transform if asked.
std::string referenceWithDigest(const std::string& uri, const std::string& canonical,
                                const std::string& digestMethod = kSha1Uri, bool enveloped = false);

struct TemplateParts {
  std::string references = kEnvelopedReference;
  std::string signatureAttributes;
  std::string afterSignedInfo;
  std::string prolog;
  std::string signatureMethod = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
  std::string canonicalizationMethod = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
};

inline std::string templateText(const TemplateParts& parts = {}) {
  return parts.prolog + "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"" + parts.signatureAttributes +
         "><ds:SignedInfo><ds:CanonicalizationMethod Algorithm=\"" + parts.canonicalizationMethod +
         "\"/><ds:SignatureMethod Algorithm=\"" + parts.signatureMethod + "\"/>" + parts.references +
         "</ds:SignedInfo>" + parts.afterSignedInfo + "</ds:Signature>";
}


class EngineTest : public TemporaryStore {
 public:
  void SetUp() override;

  // Signs `xml` (bytes) and, on success, puts the signed document's bytes in `signedXml`.
  int sign(const std::string& xml, Commitment commitment, std::string& signedXml);
  int sign(const std::string& xml, Commitment commitment = Commitment::ProofOfApproval) {
    std::string ignored;
    return sign(xml, commitment, ignored);
  }

  SignEngine engine;
  X509Ptr signer;
  std::string certificateText;
};

// A signed document parsed for questions about it, with "ds" and "xades" bound.
class SignedDocument {
 public:
  explicit SignedDocument(const std::string& xml);
  ~SignedDocument();
  SignedDocument(const SignedDocument&) = delete;
  SignedDocument& operator=(const SignedDocument&) = delete;

  bool parsed() const { return document != nullptr; }
  int count(const std::string& expression);
  std::string text(const std::string& expression);  // string value of the expression

  xmlDoc* document = nullptr;
  xmlXPathContext* context = nullptr;
};
