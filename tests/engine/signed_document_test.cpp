// The shape and content of a completed signature.
#include <openssl/sha.h>

#include "encoding/base64_codec.h"
#include "engine_fixture.h"

namespace {

using SignedDocumentShape = EngineTest;

// SHA-1 over the certificate's DER, in base64; this is what an rsa-sha1 signature puts in
// CertDigest.
std::string certificateDigest(X509* certificate) {
  const std::vector<unsigned char> der = derOf(certificate);
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(der.data(), der.size(), digest);
  return base64EncodeToString(digest, sizeof digest, PEM_NONE);
}

// The default rsa-sha1 template yields SigningCertificate with IssuerSerial, not the V2 form
// checked further down.
TEST_F(SignedDocumentShape, QualifyingPropertiesDescribeTheSigner) {
  std::string xml;
  ASSERT_EQ(sign(templateText(), Commitment::ProofOfApproval, xml), 0);
  SignedDocument signedDocument(xml);
  ASSERT_TRUE(signedDocument.parsed());
  const std::string cert = "//xades:SigningCertificate/xades:Cert";
  EXPECT_EQ(signedDocument.text(cert + "/xades:CertDigest/ds:DigestValue"), certificateDigest(signer.get()));
  EXPECT_EQ(signedDocument.text(cert + "/xades:CertDigest/ds:DigestMethod/@Algorithm"),
            "http://www.w3.org/2000/09/xmldsig#sha1");
  EXPECT_EQ(signedDocument.text(cert + "/xades:IssuerSerial/ds:X509IssuerName"), "CN=Test CA, O=Test CA Org, C=PL");
  // 12345 comes from the serial bytes 0x30 0x39 set in SetUp.
  EXPECT_EQ(signedDocument.text(cert + "/xades:IssuerSerial/ds:X509SerialNumber"), "12345");
  EXPECT_EQ(signedDocument.text("//xades:CommitmentTypeId/xades:Identifier"),
            "http://uri.etsi.org/01903#ProofOfApproval");
  EXPECT_EQ(signedDocument.count("//xades:SignaturePolicyImplied"), 1);
  EXPECT_EQ(signedDocument.count("//xades:AllSignedDataObjects"), 1);
  const std::string signingTime = signedDocument.text("//xades:SigningTime");
  // The pattern YYYY-MM-DDThh:mm:ssZ is 20 characters long, with no fractional seconds.
  EXPECT_EQ(signingTime.size(), 20u);
  EXPECT_EQ(signingTime.back(), 'Z');
  // KeyInfo carries the whole signer certificate as base64 DER.
  EXPECT_EQ(signedDocument.text("//ds:KeyInfo/ds:X509Data/ds:X509Certificate"),
            base64EncodeToString(derOf(signer.get()).data(), derOf(signer.get()).size(), PEM_NONE));
}

// Without an Id on Signature the engine generates one; with the template's own Id, that Id is
// kept. Either way, Target is "#" followed by it.
TEST_F(SignedDocumentShape, TargetNamesTheSignature) {
  std::string xml;
  ASSERT_EQ(sign(templateText(), Commitment::ProofOfReceipt, xml), 0);
  SignedDocument generated(xml);
  const std::string id = generated.text("/ds:Signature/@Id");
  EXPECT_TRUE(isGeneratedId(id)) << id;
  EXPECT_EQ(generated.text("//xades:QualifyingProperties/@Target"), "#" + id);
  EXPECT_EQ(generated.text("//xades:Identifier"), "http://uri.etsi.org/01903#ProofOfReceipt");

  TemplateParts parts;
  parts.signatureAttributes = " Id=\"podpis-7\"";
  ASSERT_EQ(sign(templateText(parts), Commitment::ProofOfApproval, xml), 0);
  SignedDocument own(xml);
  EXPECT_EQ(own.text("/ds:Signature/@Id"), "podpis-7");
  EXPECT_EQ(own.text("//xades:QualifyingProperties/@Target"), "#podpis-7");
}

// The template's references are #b, the enveloped URI "" and #c. The engine's SignedProperties
// reference becomes the third, between the URI "" reference and #c.
TEST_F(SignedDocumentShape, NewElementsInTheirPlaces) {
  TemplateParts parts;
  parts.references = referenceTo("#b") + kEnvelopedReference + referenceTo("#c");
  parts.afterSignedInfo = "<ds:Object Id=\"b\">data</ds:Object>";
  std::string xml;
  ASSERT_EQ(sign(templateText(parts), Commitment::ProofOfApproval, xml), 0);
  SignedDocument signedDocument(xml);
  // References: B, A (URI ""), the new one, C.
  EXPECT_EQ(signedDocument.count("//ds:SignedInfo/ds:Reference"), 4);
  EXPECT_EQ(signedDocument.text("//ds:SignedInfo/ds:Reference[3]/@Type"),
            "http://uri.etsi.org/01903#SignedProperties");
  // The new reference points at SignedProperties through that element's own Id.
  EXPECT_EQ(signedDocument.text("//ds:SignedInfo/ds:Reference[3]/@URI"),
            "#" + signedDocument.text("//xades:SignedProperties/@Id"));
  EXPECT_EQ(signedDocument.text("//ds:SignedInfo/ds:Reference[4]/@URI"), "#c");
  // Children of Signature: SignedInfo, SignatureValue, KeyInfo, then the Objects.
  EXPECT_EQ(signedDocument.text("local-name(/ds:Signature/*[2])"), "SignatureValue");
  // Generated Ids go on SignatureValue, the new Reference and QualifyingProperties.
  EXPECT_TRUE(isGeneratedId(signedDocument.text("/ds:Signature/*[2]/@Id")));
  EXPECT_TRUE(isGeneratedId(signedDocument.text("//ds:SignedInfo/ds:Reference[3]/@Id")));
  EXPECT_TRUE(isGeneratedId(signedDocument.text("//xades:QualifyingProperties/@Id")));
  EXPECT_EQ(signedDocument.text("local-name(/ds:Signature/*[3])"), "KeyInfo");
  // The template's Object keeps its place as the fourth child, and the engine's Object holding
  // QualifyingProperties follows it as the fifth.
  EXPECT_EQ(signedDocument.text("/ds:Signature/*[4]/@Id"), "b");
  EXPECT_EQ(signedDocument.count("/ds:Signature/*[5]/xades:QualifyingProperties"), 1);
}

// The names of every element in document order, and every Algorithm the document names.
std::string structureOf(SignedDocument& document) {
  std::string names;
  for (int i = 1; i <= document.count("//*"); ++i) names += document.text("local-name((//*)[" + std::to_string(i) + "])") + " ";
  for (int i = 1; i <= document.count("//@Algorithm"); ++i) names += document.text("(//@Algorithm)[" + std::to_string(i) + "]") + " ";
  return names;
}

// For rsa-sha1, the sequence shows SigningCertificate with IssuerSerial, no DataObjectFormat, and
// SHA-1 for all three DigestMethods: the template's, the SignedProperties reference's and
// CertDigest's.
TEST_F(SignedDocumentShape, RsaSha1KeepsTheStructureItAlwaysHad) {
  std::string xml;
  ASSERT_EQ(sign(templateText(), Commitment::ProofOfApproval, xml), 0);
  SignedDocument signedDocument(xml);
  EXPECT_EQ(structureOf(signedDocument),
            "Signature SignedInfo CanonicalizationMethod SignatureMethod Reference Transforms Transform DigestMethod "
            "DigestValue Reference DigestMethod DigestValue SignatureValue KeyInfo X509Data X509Certificate Object "
            "QualifyingProperties SignedProperties SignedSignatureProperties SigningTime SigningCertificate Cert "
            "CertDigest DigestMethod DigestValue IssuerSerial X509IssuerName X509SerialNumber "
            "SignaturePolicyIdentifier SignaturePolicyImplied SignedDataObjectProperties CommitmentTypeIndication "
            "CommitmentTypeId Identifier AllSignedDataObjects "
            "http://www.w3.org/TR/2001/REC-xml-c14n-20010315 http://www.w3.org/2000/09/xmldsig#rsa-sha1 "
            "http://www.w3.org/2000/09/xmldsig#enveloped-signature http://www.w3.org/2000/09/xmldsig#sha1 "
            "http://www.w3.org/2000/09/xmldsig#sha1 http://www.w3.org/2000/09/xmldsig#sha1 ");
  // The first reference comes from the template and gets no Id added.
  EXPECT_EQ(signedDocument.count("//ds:SignedInfo/ds:Reference[1]/@Id"), 0);  // the template's references untouched
}

// The signature method is rsa-sha256, with six data references: URI "", #a with its own Id, #b, an
// external URL, #c with a base64 transform, and one with no URI. Each gets a DataObjectFormat in
// the same order.
TEST_F(SignedDocumentShape, BaselinePropertiesDescribeEveryDataReference) {
  std::string base64Reference = referenceTo("#c", kSha256Uri);
  // Transforms goes before DigestMethod, the order the schema requires.
  base64Reference.insert(base64Reference.find("<ds:DigestMethod"),
                         "<ds:Transforms><ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#base64\"/>"
                         "</ds:Transforms>");
  std::string ownId = referenceTo("#a", kSha256Uri);
  ownId.insert(ownId.find(" URI="), " Id=\"wlasny\"");
  std::string withoutUri = referenceTo("", kSha256Uri);
  // 7 is the length of ` URI=""` (a space, URI, = and two quotes), so this reference ends up with
  // no URI attribute.
  withoutUri.erase(withoutUri.find(" URI=\"\""), 7);
  TemplateParts parts;
  parts.signatureMethod = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
  parts.references = referenceTo("", kSha256Uri) + ownId + referenceTo("#b", kSha256Uri) +
                     referenceTo("http://example.com/skan.pdf", kSha256Uri) + base64Reference + withoutUri;
  parts.afterSignedInfo =
      "<ds:Object Id=\"a\" MimeType=\"image/png\">iVBO</ds:Object><ds:Object Id=\"b\">x</ds:Object>"
      "<ds:Object Id=\"c\" MimeType=\"\">eA==</ds:Object>";
  std::string xml;
  ASSERT_EQ(sign(templateText(parts), Commitment::ProofOfApproval, xml), 0);
  SignedDocument signedDocument(xml);
  // In order: text/xml for URI "", image/png from Object a's MimeType, text/xml for #b, and
  // application/octet-stream for the external URL, for base64-transformed #c and for the reference
  // without a URI.
  const char* expected[] = {"text/xml", "image/png", "text/xml", "application/octet-stream",
                            "application/octet-stream", "application/octet-stream"};
  ASSERT_EQ(signedDocument.count("//xades:DataObjectFormat"), 6);
  for (int i = 1; i <= 6; ++i) {
    const std::string format = "//xades:DataObjectFormat[" + std::to_string(i) + "]";
    // References without a Type are the data references, so the SignedProperties reference is left
    // out of the numbering.
    const std::string reference = "(//ds:SignedInfo/ds:Reference[not(@Type)])[" + std::to_string(i) + "]";
    EXPECT_EQ(signedDocument.text(format + "/xades:MimeType"), expected[i - 1]) << i;
    EXPECT_EQ(signedDocument.text(format + "/@ObjectReference"), "#" + signedDocument.text(reference + "/@Id")) << i;
    // The second reference keeps the template's Id "wlasny", which is checked below.
    if (i != 2) {
      EXPECT_TRUE(isGeneratedId(signedDocument.text(reference + "/@Id"))) << i;
    }
  }
  EXPECT_EQ(signedDocument.text("(//ds:SignedInfo/ds:Reference[not(@Type)])[2]/@Id"), "wlasny");
  EXPECT_EQ(signedDocument.count("//xades:SigningCertificateV2/xades:Cert/xades:CertDigest"), 1);
  // A SHA-256 signature uses SigningCertificateV2 alone, with no issuer serial of either form.
  EXPECT_EQ(signedDocument.count("//xades:IssuerSerial | //xades:IssuerSerialV2 | //xades:SigningCertificate"), 0);
  EXPECT_EQ(signedDocument.text("//xades:SigningCertificateV2//ds:DigestMethod/@Algorithm"),
            "http://www.w3.org/2001/04/xmlenc#sha256");
  EXPECT_EQ(signedDocument.text("//ds:Reference[@Type='http://uri.etsi.org/01903#SignedProperties']/ds:DigestMethod/"
                                "@Algorithm"),
            "http://www.w3.org/2001/04/xmlenc#sha256");
  // SigningCertificateV2 comes second, right after SigningTime.
  EXPECT_EQ(signedDocument.text("local-name(//xades:SignedSignatureProperties/*[2])"), "SigningCertificateV2");
}

TEST_F(SignedDocumentShape, PlaceholdersOfTheTemplateAreFilled) {
  struct Case {
    std::string afterSignedInfo;
    int x509Data;
    int keyNames;
  };
  // The first case has a SignatureValue with an Id and an empty X509Data. The second has a
  // whitespace-only SignatureValue and an empty KeyInfo. The third has no SignatureValue and a
  // KeyInfo holding only KeyName. Each time the engine fills or creates the element instead of
  // adding a second one.
  for (const Case& c : {Case{"<ds:SignatureValue Id=\"wartosc\"/><ds:KeyInfo><ds:X509Data/></ds:KeyInfo>", 1, 0},
                        Case{"<ds:SignatureValue>\n </ds:SignatureValue><ds:KeyInfo/>", 1, 0},
                        Case{"<ds:KeyInfo><ds:KeyName>klucz</ds:KeyName></ds:KeyInfo><ds:Object>o</ds:Object>", 1, 1}}) {
    TemplateParts parts;
    parts.afterSignedInfo = c.afterSignedInfo;
    std::string xml;
    ASSERT_EQ(sign(templateText(parts), Commitment::ProofOfApproval, xml), 0) << c.afterSignedInfo;
    SignedDocument signedDocument(xml);
    EXPECT_EQ(signedDocument.count("/ds:Signature/ds:SignatureValue"), 1) << c.afterSignedInfo;
    // A 2048-bit RSA signature is 256 bytes, and its base64 form is 4 × 86 = 344 characters.
    EXPECT_GT(signedDocument.text("/ds:Signature/ds:SignatureValue").size(), 300u);
    if (c.afterSignedInfo.find("wartosc") != std::string::npos) {
      EXPECT_EQ(signedDocument.text("/ds:Signature/ds:SignatureValue/@Id"), "wartosc");
    }
    EXPECT_EQ(signedDocument.count("/ds:Signature/ds:KeyInfo"), 1) << c.afterSignedInfo;
    EXPECT_EQ(signedDocument.count("//ds:KeyInfo/ds:X509Data"), c.x509Data) << c.afterSignedInfo;
    EXPECT_EQ(signedDocument.count("//ds:KeyInfo/ds:X509Data/ds:X509Certificate"), 1) << c.afterSignedInfo;
    EXPECT_EQ(signedDocument.count("//ds:KeyInfo/ds:KeyName"), c.keyNames) << c.afterSignedInfo;
    // KeyInfo is third even in the third case, where the template had no SignatureValue before it.
    EXPECT_EQ(signedDocument.text("local-name(/ds:Signature/*[3])"), "KeyInfo") << c.afterSignedInfo;
  }
}

// A KeyInfo whose X509Data already names the signer otherwise: a current signature puts the
// certificate first into it (baseline signatures have one X509Data), a legacy one beside it.
TEST_F(SignedDocumentShape, TheTemplatesX509DataTakesTheCertificateInACurrentSignature) {
  // Two X509Data elements that identify the signer by subject name and by SKI, with no
  // certificate.
  const std::string keyInfo =
      "<ds:KeyInfo><ds:X509Data><ds:X509SubjectName>CN=Signer</ds:X509SubjectName></ds:X509Data>"
      "<ds:X509Data><ds:X509SKI>AAEC</ds:X509SKI></ds:X509Data></ds:KeyInfo>";
  struct Case {
    const char* signatureMethod;
    const char* digestMethod;
    int x509Data;
    const char* firstChildOfFirst;
  };
  // With rsa-sha256, the certificate goes first into the first X509Data, so there are 2. With
  // rsa-sha1, a new X509Data is added, so there are 3 and the first still starts with
  // X509SubjectName.
  for (const Case& c : {Case{"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", kSha256Uri.c_str(), 2, "X509Certificate"},
                        Case{"http://www.w3.org/2000/09/xmldsig#rsa-sha1", kSha1Uri.c_str(), 3, "X509SubjectName"}}) {
    TemplateParts parts;
    parts.signatureMethod = c.signatureMethod;
    parts.references = referenceTo("", c.digestMethod);
    parts.afterSignedInfo = keyInfo;
    std::string xml;
    ASSERT_EQ(sign(templateText(parts), Commitment::ProofOfApproval, xml), 0) << c.signatureMethod;
    SignedDocument signedDocument(xml);
    EXPECT_EQ(signedDocument.count("//ds:KeyInfo/ds:X509Data"), c.x509Data) << c.signatureMethod;
    EXPECT_EQ(signedDocument.text("local-name(//ds:KeyInfo/ds:X509Data[1]/*[1])"), c.firstChildOfFirst);
    EXPECT_EQ(signedDocument.count("//ds:X509SubjectName"), 1);
    // X509SubjectName stays the last child of its X509Data, so the certificate was put before it
    // and not after.
    EXPECT_EQ(signedDocument.text("local-name(//ds:X509SubjectName/../*[last()])"), "X509SubjectName");
    EXPECT_EQ(signedDocument.count("//ds:X509Certificate"), 1);
  }
}

TEST_F(SignedDocumentShape, ASignatureInsideADocumentKeepsItsElements) {
  const std::string signature = templateText();
  std::string xml;
  // The Signature sits inside a document element in a default namespace, next to a data element.
  ASSERT_EQ(sign("<doc xmlns=\"urn:d\"><data>x</data>" + signature + "</doc>", Commitment::ProofOfApproval, xml), 0);
  SignedDocument signedDocument(xml);
  EXPECT_EQ(signedDocument.count("/*/*"), 2);  // data and the Signature: nothing added beside them
  const std::string children = "/*/ds:Signature/*";
  EXPECT_EQ(signedDocument.text("local-name(" + children + "[2])"), "SignatureValue");
  EXPECT_EQ(signedDocument.text("local-name(" + children + "[3])"), "KeyInfo");
  EXPECT_EQ(signedDocument.count(children + "[4]/xades:QualifyingProperties"), 1);
  EXPECT_EQ(signedDocument.text("//xades:QualifyingProperties/@Target"),
            "#" + signedDocument.text("/*/ds:Signature/@Id"));
  // The engine puts no Id on the enclosing document element.
  EXPECT_EQ(signedDocument.count("/*/@Id"), 0);
}

TEST_F(SignedDocumentShape, CanonicalOutput) {
  TemplateParts parts;
  // An XML declaration, a DOCTYPE and a comment ahead of the Signature.
  parts.prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ds:Signature>\n<!-- a comment -->\n";
  std::string xml;
  ASSERT_EQ(sign(templateText(parts), Commitment::ProofOfApproval, xml), 0);
  // rfind with position 0 is a starts-with test, so the prolog is gone from the output.
  EXPECT_EQ(xml.rfind("<ds:Signature ", 0), 0u);
  EXPECT_EQ(xml.find("<!--"), std::string::npos);
  // Empty elements are written as start and end tag pairs, as SignaturePolicyImplied shows.
  EXPECT_EQ(xml.find("/>"), std::string::npos);
  EXPECT_NE(xml.find("<xades:SignaturePolicyImplied></xades:SignaturePolicyImplied>"), std::string::npos);
}

TEST_F(SignedDocumentShape, OtherPrefixesAndTheDefaultNamespace) {
  std::string text = templateText();
  // The search resumes at at + 5, just past the inserted "dsig:".
  for (std::size_t at = text.find("ds:"); at != std::string::npos; at = text.find("ds:", at + 5)) {
    text.replace(at, 3, "dsig:");
  }
  // 9 is the length of "xmlns:ds=".
  text.replace(text.find("xmlns:ds="), 9, "xmlns:dsig=");
  std::string xml;
  ASSERT_EQ(sign(text, Commitment::ProofOfApproval, xml), 0);
  // New elements take the template's dsig prefix, and QualifyingProperties declares xades itself.
  EXPECT_NE(xml.find("<dsig:Reference Id="), std::string::npos);
  EXPECT_NE(xml.find("<dsig:SignatureValue Id="), std::string::npos);
  EXPECT_NE(xml.find("<xades:QualifyingProperties xmlns:xades="), std::string::npos);

  std::string unprefixed = templateText();
  // After an erase, the search resumes at the same position, where the text has moved up.
  for (std::size_t at = unprefixed.find("ds:"); at != std::string::npos; at = unprefixed.find("ds:", at)) {
    unprefixed.erase(at, 3);
  }
  // With the ds namespace as the default, the new signature elements come out unprefixed.
  unprefixed.replace(unprefixed.find("xmlns:ds="), 9, "xmlns=");
  ASSERT_EQ(sign(unprefixed, Commitment::ProofOfApproval, xml), 0);
  EXPECT_NE(xml.find("<SignatureValue Id="), std::string::npos);
  EXPECT_NE(xml.find("<KeyInfo>"), std::string::npos);
}

TEST_F(SignedDocumentShape, NoCommitmentForOtherValues) {
  std::string xml;
  // With the value 7, signing still succeeds but leaves out SignedDataObjectProperties entirely.
  ASSERT_EQ(sign(templateText(), static_cast<Commitment>(7), xml), 0);
  SignedDocument signedDocument(xml);
  EXPECT_EQ(signedDocument.count("//xades:SignedDataObjectProperties"), 0);
}

// The issuer's name as the signed document writes it, for a signer with serial 0 under an
// issuer of this name; the document must parse.
std::string issuerNameWritten(EngineTest& test, const DistinguishedName& issuerName, std::string& xml) {
  // The issuer takes nullptr as its own issuer and key 1 both as its key and as its signing key.
  // The signer below has key 2 and is signed with key 1.
  X509Ptr issuer = makeCertificate({issuerName}, sharedRsaKey(2048, 1), nullptr, sharedRsaKey(2048, 1));
  X509Ptr other = makeCertificate({{{"CN", "Signer"}}, {0x00}}, sharedRsaKey(2048, 2), issuer.get(),
                                  sharedRsaKey(2048, 1));
  test.addCertificate("0002-other", other.get());
  test.addKey("0002-other", sharedRsaKey(2048, 2));
  test.certificateText = pemOf(other.get());
  // The store label and the certificate text are replaced, so sign uses this signer instead of the
  // one from SetUp.
  EXPECT_EQ(test.sign(templateText(), Commitment::ProofOfApproval, xml), 0);
  SignedDocument signedDocument(xml);
  EXPECT_TRUE(signedDocument.parsed());
  EXPECT_EQ(signedDocument.text("//ds:X509SerialNumber"), "0");
  // The parsed text, so XML escapes are already undone.
  return signedDocument.text("//ds:X509IssuerName");
}

TEST_F(SignedDocumentShape, MarkupInNamesIsText) {
  std::string xml;
  // The O value holds & and < and is written inside double quotes; the CN value holds only & and
  // is not.
  EXPECT_EQ(issuerNameWritten(*this, {{"C", "PL"}, {"O", "Smith & Sons <PL>"}, {"CN", "A&B CA"}}, xml),
            "CN=A&B CA, O=\"Smith & Sons <PL>\", C=PL");
  // In the raw bytes, &, < and > appear as entity references.
  EXPECT_NE(xml.find("CN=A&amp;B CA, O=\"Smith &amp; Sons &lt;PL&gt;\", C=PL"), std::string::npos);
}

TEST_F(SignedDocumentShape, CharactersXmlCannotCarryAreEscapedInNames) {
  std::string xml;
  // The literal is split so that the hex escape \x01 ends before C; otherwise the escape would
  // take the following hex digits too. Bytes 0x01 and 0x1B are written as \01 and \1B.
  EXPECT_EQ(issuerNameWritten(*this, {{"C", "PL"}, {"CN", "Bad\x01" "CA\x1B"}}, xml), "CN=Bad\\01CA\\1B, C=PL");
}

TEST_F(SignedDocumentShape, LongIssuerNamesAreWhole) {
  const std::string longUnit(1500, 'u');
  std::string xml;
  // An attribute type with no short name is written as OID. followed by its dotted number, and all
  // 1500 characters of the value are kept.
  EXPECT_EQ(issuerNameWritten(*this, {{"C", "PL"}, {"1.2.3.4.5", longUnit}, {"CN", "Long CA"}}, xml),
            "CN=Long CA, OID.1.2.3.4.5=" + longUnit + ", C=PL");
}

}  // namespace
