// Every signature method the template may name, with every kind of key the store may hold,
// through the real plugin: what it signs verifies with xmlsec1 and with xml-security-c, and
// passes ovrel-verify's baseline rules; a key of the other kind signs nothing.
#include <functional>

#include "plugin_signer.h"
#include "xmlsec_verifier.h"

namespace {

const std::string kDsigNs = "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"";
const std::string kRsa = "http://www.w3.org/2001/04/xmldsig-more#rsa-";
const std::string kEcdsa = "http://www.w3.org/2001/04/xmldsig-more#ecdsa-";

struct AlgorithmCase {
  const char* name;
  std::string signatureMethod;
  std::function<EVP_PKEY*()> key;
  int code;
};

void PrintTo(const AlgorithmCase& c, std::ostream* os) { *os << c.name; }

// An enveloped reference and an Object that declares its MIME type, their digests made with
// the hash the signature method names. (xml-security-c without XPath cannot follow a base64
// transform; the engine's tests cover the MIME types of such references.)
std::string algorithmTemplate(const std::string& signatureMethod) {
  const std::string hash = signatureMethod.substr(signatureMethod.rfind('-') + 1);
  const std::string digestMethod = hash == "sha1"     ? kSha1Uri
                                   : hash == "sha256" ? kSha256Uri
                                   : hash == "sha384" ? "http://www.w3.org/2001/04/xmldsig-more#sha384"
                                                      : "http://www.w3.org/2001/04/xmlenc#sha512";
  TemplateParts parts;
  parts.signatureMethod = signatureMethod;
  parts.references =
      referenceWithDigest("", "", digestMethod, true) +
      referenceWithDigest("#umowa", "<ds:Object " + kDsigNs + " Id=\"umowa\" MimeType=\"text/plain\">Umowa</ds:Object>",
                          digestMethod);
  parts.afterSignedInfo = "<ds:Object Id=\"umowa\" MimeType=\"text/plain\">Umowa</ds:Object>";
  return templateText(parts);
}

const AlgorithmCase kCases[] = {
    {"RsaSha1Rsa2048", "http://www.w3.org/2000/09/xmldsig#rsa-sha1", [] { return sharedRsaKey(2048); }, 0},
    {"RsaSha256Rsa2048", kRsa + "sha256", [] { return sharedRsaKey(2048); }, 0},
    {"RsaSha256Rsa3072", kRsa + "sha256", [] { return sharedRsaKey(3072); }, 0},
    {"RsaSha384Rsa2048", kRsa + "sha384", [] { return sharedRsaKey(2048); }, 0},
    {"RsaSha512Rsa3072", kRsa + "sha512", [] { return sharedRsaKey(3072); }, 0},
    {"EcdsaSha256P256", kEcdsa + "sha256", [] { return sharedEcKey("P-256"); }, 0},
    {"EcdsaSha256P384", kEcdsa + "sha256", [] { return sharedEcKey("P-384"); }, 0},
    {"EcdsaSha384P384", kEcdsa + "sha384", [] { return sharedEcKey("P-384"); }, 0},
    {"EcdsaSha512P256", kEcdsa + "sha512", [] { return sharedEcKey("P-256"); }, 0},
    {"EcdsaSha512P521", kEcdsa + "sha512", [] { return sharedEcKey("P-521"); }, 0},
    {"RsaMethodEcKey", kRsa + "sha256", [] { return sharedEcKey("P-256"); }, 34},
    {"EcdsaMethodRsaKey", kEcdsa + "sha256", [] { return sharedRsaKey(2048); }, 34},
    {"RsaSha1EcKey", "http://www.w3.org/2000/09/xmldsig#rsa-sha1", [] { return sharedEcKey("P-256"); }, 34},
    {"UnknownMethodBeforeTheKey", "http://www.w3.org/2007/05/xmldsig-more#sha256-rsa-MGF1",
     [] { return sharedEcKey("P-256"); }, 33},
};

class SignatureAlgorithms : public PluginSigner, public ::testing::WithParamInterface<AlgorithmCase> {
 protected:
  void SetUp() override {
    PluginSigner::SetUp();
    useSigner(GetParam().key());
  }
};

TEST_P(SignatureAlgorithms, SignWithTheMethodTheTemplateNames) {
  const std::string certificateText = pemOf(signer.get());
  const Answer answer = signApproval(algorithmTemplate(GetParam().signatureMethod));
  ASSERT_EQ(answer.code, GetParam().code);
  if (answer.code != 0) return;
  std::string signedXml;
  ASSERT_TRUE(fromHex(answer.payload, signedXml));
  EXPECT_TRUE(verifiedByXmlsec(signedXml, certificateText, root));
  EXPECT_TRUE(verifiedByXsec(signedXml, root));
  EXPECT_TRUE(passesValidation(signedXml));

  SignedDocument signedDocument(signedXml);
  const bool baseline = GetParam().signatureMethod.find("rsa-sha1") == std::string::npos;
  EXPECT_EQ(signedDocument.count("//xades:SigningCertificateV2"), baseline ? 1 : 0);
  EXPECT_EQ(signedDocument.count("//xades:SigningCertificate"), baseline ? 0 : 1);
  // KeyInfo carries the signer's certificate alone, so that a verifier needs no search.
  EXPECT_EQ(signedDocument.count("//ds:KeyInfo/ds:X509Data/ds:X509Certificate"), 1);
  if (baseline) {
    EXPECT_EQ(signedDocument.text("//xades:DataObjectFormat[1]/xades:MimeType"), "text/xml");
    EXPECT_EQ(signedDocument.text("//xades:DataObjectFormat[2]/xades:MimeType"), "text/plain");
    EXPECT_EQ(signedDocument.text("//xades:DataObjectFormat[1]/@ObjectReference"),
              "#" + signedDocument.text("//ds:SignedInfo/ds:Reference[1]/@Id"));
    EXPECT_EQ(signedDocument.text("local-name(//xades:SignedDataObjectProperties/*[last()])"),
              "CommitmentTypeIndication");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SignatureAlgorithms, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
