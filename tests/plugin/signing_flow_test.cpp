// The page's whole flow through the real plugin library: every sample template signed as a
// page would have it signed, then checked by an independent verifier and against the
// signer's certificate.
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "encoding/base64_codec.h"
#include "engine_fixture.h"
#include "loaded_plugin.h"
#include "page_actions.h"
#include "embedded_plugin.h"
#include "xmlsec_verifier.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(OVREL_SOURCE_DIR) / "samples" / "templates";

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A sample template's file name, and whether to sign it with signReceipt instead of signApproval.
struct FlowCase {
  std::string sample;
  bool receipt;
};

void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.sample << (c.receipt ? "/receipt" : "/approval"); }

class SigningFlow : public TemporaryStore, public ::testing::WithParamInterface<FlowCase> {
 protected:
  void SetUp() override {
    TemporaryStore::SetUp();
    // The signer holds an RSA key and an EC key, for the templates that name ECDSA.
    const DistinguishedName subject = {{"C", "PL"}, {"O", "Urząd Skarbowy, Oddział 1"}, {"CN", "Zofia Żółkiewska"}};
    rsaSigner = makeCertificate({subject, {0x01, 0x02, 0x03}}, sharedRsaKey(2048), authority.get(), sharedRsaKey(2048, 1));
    // Both certificates share the subject and the bytes 01 02 03 and differ only in the kind of
    // key.
    ecSigner = makeCertificate({subject, {0x01, 0x02, 0x03}}, sharedEcKey("P-256"), authority.get(), sharedRsaKey(2048, 1));
    addCertificate("0001-zofia", rsaSigner.get());
    addKey("0001-zofia", sharedRsaKey(2048));
    addCertificate("0002-zofia-ec", ecSigner.get());
    addKey("0002-zofia-ec", sharedEcKey("P-256"));
    std::string error;
    ASSERT_TRUE(plugin.open(OVREL_PLUGIN_PATH, error)) << error;
  }
  void TearDown() override {
    plugin.close();
    TemporaryStore::TearDown();
  }

  // Picks the EC signer when the template text contains "#ecdsa-", as an ECDSA algorithm URI does,
  // and the RSA signer otherwise; the file is read again on each call.
  X509* signerFor(const std::string& sample) {
    return readFile(kSamples / sample).find("#ecdsa-") != std::string::npos ? ecSigner.get() : rsaSigner.get();
  }

  Answer signSample(const FlowCase& c) {
    const std::string certificateText = pemOf(signerFor(c.sample));
    const std::string documentHex = toHex(readFile(kSamples / c.sample));
    std::string answer;
    EXPECT_EQ(plugin.session->call(
                  [&](nsIXadesSigner& s, char** a) {
                    // `receipt` chooses between the two methods; both take the same certificate
                    // and document texts.
                    return c.receipt ? s.signReceipt(certificateText.c_str(), documentHex.c_str(), a)
                                     : s.signApproval(certificateText.c_str(), documentHex.c_str(), a);
                  },
                  answer),
              NS_OK);
    return parseAnswer(answer);
  }

  X509Ptr rsaSigner;
  X509Ptr ecSigner;
  EmbeddedPlugin plugin;
};

TEST_P(SigningFlow, SignedDocumentVerifiesAndDescribesTheSigner) {
  const Answer answer = signSample(GetParam());
  ASSERT_EQ(answer.code, 0);
  std::string signedXml;
  ASSERT_TRUE(fromHex(answer.payload, signedXml));
  X509* signer = signerFor(GetParam().sample);
  EXPECT_TRUE(verifiedByXmlsec(signedXml, pemOf(signer), root));

  SignedDocument signedDocument(signedXml);
  const std::vector<unsigned char> der = derOf(signer);
  // Only RSA-SHA1 signatures are checked through IssuerSerial; the others must carry
  // SigningCertificateV2.
  const bool sha1 = signedDocument.text("//ds:SignatureMethod/@Algorithm") == "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
  const std::string certDigestMethod = signedDocument.text("//xades:CertDigest/ds:DigestMethod/@Algorithm");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  EVP_Digest(der.data(), der.size(), digest, &digestLength,
             EVP_get_digestbyname(certDigestMethod.substr(certDigestMethod.rfind('#') + 1).c_str()), nullptr);
  EXPECT_EQ(signedDocument.text("//xades:CertDigest/ds:DigestValue"),
            base64EncodeToString(digest, digestLength, PEM_NONE));
  if (sha1) {
    EXPECT_EQ(signedDocument.text("//xades:IssuerSerial/ds:X509IssuerName"), "CN=Test CA, O=Test CA Org, C=PL");
    // The serial bytes 01 02 03 read as one big-endian integer give 0x010203 = 66051.
    EXPECT_EQ(signedDocument.text("//xades:IssuerSerial/ds:X509SerialNumber"), "66051");
  } else {
    EXPECT_EQ(signedDocument.count("//xades:SigningCertificateV2"), 1);
    // Debian's xml-security-c ignores a prefix list on SignedInfo's own method; the
    // canonicalization tests verify such signatures over libxml2's canonical SignedInfo.
    if (signedDocument.count("//ds:CanonicalizationMethod/*") == 0) {
      EXPECT_TRUE(verifiedByXsec(signedXml, root));
    }
  }
  // A receipt must name ProofOfReceipt and an approval ProofOfApproval.
  EXPECT_EQ(signedDocument.text("//xades:CommitmentTypeId/xades:Identifier"),
            GetParam().receipt ? "http://uri.etsi.org/01903#ProofOfReceipt"
                               : "http://uri.etsi.org/01903#ProofOfApproval");
  // The QualifyingProperties must point at the Id of the document's first Signature element.
  EXPECT_EQ(signedDocument.text("//xades:QualifyingProperties/@Target"),
            "#" + signedDocument.text("(//*[local-name()='Signature'])[1]/@Id"));
}

// Adds every .xml sample as an approval, and the three named samples also as receipts. Sorting
// gives a fixed order whatever order directory_iterator yields.
std::vector<FlowCase> flowCases() {
  std::vector<FlowCase> cases;
  for (const auto& entry : fs::directory_iterator(kSamples)) {
    if (entry.path().extension() != ".xml") continue;
    const std::string name = entry.path().filename().string();
    cases.push_back({name, false});
    if (name == "enveloped.xml" || name == "extra-namespace.xml" || name == "enveloped-in-document.xml") {
      cases.push_back({name, true});
    }
  }
  std::sort(cases.begin(), cases.end(), [](const FlowCase& a, const FlowCase& b) {
    return std::tie(a.sample, a.receipt) < std::tie(b.sample, b.receipt);
  });
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Samples, SigningFlow, ::testing::ValuesIn(flowCases()), [](const auto& info) {
  // Drops the 4 characters of ".xml" and turns every other non-alphanumeric character into '_';
  // for example "extra-namespace.xml" as a receipt becomes "extra_namespace_receipt".
  std::string name = info.param.sample.substr(0, info.param.sample.size() - 4) + (info.param.receipt ? "_receipt" : "_approval");
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

TEST_F(SigningFlow, ReceiptNeedsExactlyOneReference) {
  // object-by-id.xml signed as a receipt answers 33.
  EXPECT_EQ(signSample({"object-by-id.xml", true}).code, 33);
}

// The plugin's windows live in a module of their own: a signature with the certificate given
// (the batch path) loads neither it nor any Qt library into the browser's process.
TEST_F(SigningFlow, SigningWithTheCertificateGivenMapsNoWindowLibrary) {
  ASSERT_EQ(signSample({"enveloped.xml", false}).code, 0);
  // The process's memory mappings are read after the signature, so any library loaded while
  // signing would be listed.
  const std::string maps = readFile("/proc/self/maps");
  EXPECT_EQ(maps.find("libQt5"), std::string::npos);
  EXPECT_EQ(maps.find("libovrel-sign-ui"), std::string::npos);
}

}  // namespace
