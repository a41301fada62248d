// Every canonicalization a template may name for SignedInfo, with an RSA and an ECDSA method,
// on a template enveloped in a business document whose element declares namespaces nothing
// signed uses: what the plugin signs verifies with xmlsec1 and xml-security-c and passes
// ovrel-verify, and an exclusive prefix list is honoured. SignedInfo holds a comment, which
// the answer, written without comments, drops before any verifier reads it.
#include "engine/canonical_xml.h"
#include "engine/template_parser.h"
#include "plugin_signer.h"
#include "xmlsec_verifier.h"

namespace {

const std::string kExclusive = "http://www.w3.org/2001/10/xml-exc-c14n#";

struct CanonicalizationCase {
  const char* name;
  std::string canonicalizationMethod;
  std::string prefixList;  // an InclusiveNamespaces child when not empty
  bool ecdsa;
};

void PrintTo(const CanonicalizationCase& c, std::ostream* os) { *os << c.name; }

const CanonicalizationCase kCases[] = {
    {"Inclusive10Rsa", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315", "", false},
    {"Inclusive10CommentsEcdsa", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments", "", true},
    {"Inclusive11Rsa", "http://www.w3.org/2006/12/xml-c14n11", "", false},
    {"Inclusive11Ecdsa", "http://www.w3.org/2006/12/xml-c14n11", "", true},
    {"Inclusive11CommentsRsa", "http://www.w3.org/2006/12/xml-c14n11#WithComments", "", false},
    {"ExclusiveRsa", kExclusive, "", false},
    {"ExclusiveEcdsa", kExclusive, "", true},
    {"ExclusiveCommentsRsa", kExclusive + "WithComments", "", false},
    {"ExclusiveCommentsEcdsa", kExclusive + "WithComments", "", true},
    {"ExclusivePrefixListRsa", kExclusive, "adr #default", false},
    {"ExclusivePrefixListEcdsa", kExclusive, "adr", true},
};

// A request (its own default namespace, one it uses and one it does not) enveloping its
// Signature.
std::string businessTemplate(const CanonicalizationCase& c) {
  const std::string digestMethod = c.ecdsa ? "http://www.w3.org/2001/04/xmldsig-more#sha384" : kSha256Uri;
  const std::string method = c.canonicalizationMethod;
  const std::string inclusiveNamespaces =
      c.prefixList.empty() ? ""
                           : "<ec:InclusiveNamespaces xmlns:ec=\"" + kExclusive + "\" PrefixList=\"" + c.prefixList +
                                 "\"/>";
  return "<Wniosek xmlns=\"urn:example:wniosek\" xmlns:adr=\"urn:example:adresy\" xmlns:stary=\"urn:example:stary\">"
         "<adr:Miasto>Łódź</adr:Miasto>"
         "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"podpis\"><ds:SignedInfo><!-- uwaga -->"
         "<ds:CanonicalizationMethod Algorithm=\"" + method + "\">" + inclusiveNamespaces +
         "</ds:CanonicalizationMethod><ds:SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#" +
         (c.ecdsa ? "ecdsa-sha384" : "rsa-sha256") + "\"/>" +
         referenceWithDigest("",
                             "<Wniosek xmlns=\"urn:example:wniosek\" xmlns:adr=\"urn:example:adresy\" "
                             "xmlns:stary=\"urn:example:stary\"><adr:Miasto>Łódź</adr:Miasto></Wniosek>",
                             digestMethod, true) +
         "</ds:SignedInfo></ds:Signature></Wniosek>";
}

class CanonicalizationMethods : public PluginSigner, public ::testing::WithParamInterface<CanonicalizationCase> {
 protected:
  void SetUp() override {
    PluginSigner::SetUp();
    useSigner(GetParam().ecdsa ? sharedEcKey("P-384") : sharedRsaKey(2048));
  }
};

// The signed document's SignedInfo in the form given.
std::string canonicalSignedInfo(const std::string& signedXml, const Canonicalization& method) {
  XmlDocPtr document;
  EXPECT_EQ(parseTemplate(signedXml, document), 0);
  xmlNode* signedInfo = nullptr;
  for (xmlNode* node = xmlDocGetRootElement(document.get())->children; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST "Signature")) {
      signedInfo = xmlFirstElementChild(node);
    }
  }
  std::string text;
  EXPECT_TRUE(signedInfo != nullptr && canonicalSubtree(signedInfo, text, method));
  return text;
}

TEST_P(CanonicalizationMethods, SignedInfoAndPropertiesInTheTemplatesMethod) {
  const Answer answer = signApproval(businessTemplate(GetParam()));
  ASSERT_EQ(answer.code, 0);
  std::string signedXml;
  ASSERT_TRUE(fromHex(answer.payload, signedXml));
  EXPECT_TRUE(verifiedByXmlsec(signedXml, pemOf(signer.get()), root));
  // Debian's xml-security-c ignores a prefix list on SignedInfo's own method; ovrel-verify
  // verifies the value over libxml2's exclusive canonical SignedInfo with the list instead.
  if (GetParam().prefixList.empty()) {
    EXPECT_TRUE(verifiedByXsec(signedXml, root));
  }
  EXPECT_TRUE(passesValidation(signedXml));

  SignedDocument signedDocument(signedXml);
  const std::string properties = "//ds:Reference[@Type='http://uri.etsi.org/01903#SignedProperties']";
  EXPECT_EQ(signedDocument.text(properties + "/ds:Transforms/ds:Transform/@Algorithm"),
            GetParam().canonicalizationMethod);
  EXPECT_EQ(signedDocument.count(properties + "/ds:Transforms/ds:Transform/*"), GetParam().prefixList.empty() ? 0 : 1);
  EXPECT_EQ(signedDocument.count("//ds:X509Data"), 1);
  if (!GetParam().prefixList.empty()) {
    const Canonicalization listed{CanonicalForm::Exclusive, Comments::Without, {"adr"}};
    const std::string withList = canonicalSignedInfo(signedXml, listed);
    EXPECT_NE(withList.find("xmlns:adr="), std::string::npos) << withList;
    EXPECT_NE(withList, canonicalSignedInfo(signedXml, {CanonicalForm::Exclusive, Comments::Without, {}}));
    EXPECT_NE(withList, canonicalSignedInfo(signedXml, {}));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CanonicalizationMethods, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
