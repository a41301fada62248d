// Every result code of completeSignature, from the step that decides it.
#include <functional>

#include "encoding/utf8.h"
#include "engine_fixture.h"

namespace {

// One row of the result table: a name for gtest, a generator that builds the template bytes each
// time it is called, the commitment asked for, and the code completeSignature must answer.
struct ResultCase {
  const char* name;
  std::function<std::string()> document;  // the template's bytes
  Commitment commitment;
  int code;
};

// Rows print by name only, so a failure does not dump a whole template.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

// The default template with its References replaced by the given markup. An empty string gives a
// SignedInfo with no Reference.
std::string withReferences(const std::string& references) {
  TemplateParts parts;
  parts.references = references;
  return templateText(parts);
}

// The default template with only the SignatureMethod Algorithm changed.
std::string withSignatureMethod(const std::string& uri) {
  TemplateParts parts;
  parts.signatureMethod = uri;
  return templateText(parts);
}

const std::string kMd5Uri = "http://www.w3.org/2001/04/xmldsig-more#md5";

// A template asking for a current signature (RSA-SHA256, SHA-256 digests), changed.
std::string currentTemplate(const std::function<void(TemplateParts&)>& change) {
  TemplateParts parts;
  parts.signatureMethod = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
  parts.references = referenceTo("", kSha256Uri);
  // The change runs after the current defaults are set, so it can override them or, as the
  // refusals do, append a Reference after the SHA-256 one.
  change(parts);
  return templateText(parts);
}

// What a current signature refuses before any key is touched.
const std::pair<const char*, std::function<std::string()>> kCurrentSignatureRefusals[] = {
    {"Sha1ReferenceDigest",
     [] { return currentTemplate([](TemplateParts& p) { p.references += referenceTo("#a"); }); }},
    {"Md5ReferenceDigest",
     [] { return currentTemplate([](TemplateParts& p) { p.references += referenceTo("#a", kMd5Uri); }); }},
    {"SignatureIdNotAnNcName",
     [] { return currentTemplate([](TemplateParts& p) { p.signatureAttributes = " Id=\"2-podpis\""; }); }},
    {"UnknownCanonicalization", [] {
       // The XPath URI stands where a canonicalization method is expected, and a current signature
       // must refuse it.
       return currentTemplate(
           [](TemplateParts& p) { p.canonicalizationMethod = "http://www.w3.org/TR/1999/REC-xpath-19991116"; });
     }}};

// Each row runs alone through DecidedByTheFirstFailingStep. Commitment 7 matches no named value,
// yet it still answers 0. A second Reference is accepted for approval but answers 33 for receipt.
// Zero bytes after the document are tolerated, but a zero byte inside it, or one followed by more
// text, is not.
const ResultCase kCases[] = {
    {"Approval", [] { return templateText(); }, Commitment::ProofOfApproval, 0},
    {"Receipt", [] { return templateText(); }, Commitment::ProofOfReceipt, 0},
    {"OtherCommitment", [] { return templateText(); }, static_cast<Commitment>(7), 0},
    {"TwoReferencesApproval", [] { return withReferences(kEnvelopedReference + referenceTo("#a")); },
     Commitment::ProofOfApproval, 0},
    {"TwoReferencesReceipt", [] { return withReferences(kEnvelopedReference + referenceTo("#a")); },
     Commitment::ProofOfReceipt, 33},
    {"NoReferenceIsNotValid", [] { return withReferences(""); }, Commitment::ProofOfApproval, 33},
    {"EmptyText", [] { return std::string(); }, Commitment::ProofOfApproval, 33},
    {"TruncatedXml", [] { return templateText().substr(0, 120); }, Commitment::ProofOfApproval, 33},
    {"NotXml", [] { return std::string("just text"); }, Commitment::ProofOfApproval, 33},
    {"ZeroByteInside", [] { return templateText().insert(60, 1, '\0'); }, Commitment::ProofOfApproval, 33},
    {"ZeroBytesAfterTheDocument", [] { return templateText() + std::string(3, '\0'); }, Commitment::ProofOfApproval,
     0},
    {"TextAfterAZeroByte", [] { return templateText() + std::string(1, '\0') + "junk"; }, Commitment::ProofOfApproval,
     33},
    {"NoSignedInfo", [] { return std::string("<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>"); },
     Commitment::ProofOfApproval, 90},
    {"SignedInfoWithoutNamespace", [] { return std::string("<Signature><SignedInfo/></Signature>"); },
     Commitment::ProofOfApproval, 90},
    {"NoSignatureMethod",
     [] {
       // Cuts out the whole self-closed SignatureMethod element, from its start to just past the
       // next "/>". The + 2 takes in those two closing characters.
       std::string text = templateText();
       const std::size_t start = text.find("<ds:SignatureMethod");
       return text.erase(start, text.find("/>", start) + 2 - start);
     },
     Commitment::ProofOfApproval, 33},
    {"ReferenceWithoutDigestValue",
     [] { return withReferences("<ds:Reference URI=\"\"><ds:DigestMethod Algorithm=\"x:y\"/></ds:Reference>"); },
     Commitment::ProofOfApproval, 33},
    {"UnknownSignatureMethod", [] { return withSignatureMethod("http://www.w3.org/2000/09/xmldsig#hmac-sha1"); },
     Commitment::ProofOfApproval, 33},
    {"DsaSignatureMethod", [] { return withSignatureMethod("http://www.w3.org/2000/09/xmldsig#dsa-sha1"); },
     Commitment::ProofOfApproval, 33},
    {"LegacyMethodWithExclusiveCanonicalization",
     [] {
       // Only the canonicalization changes and the default signature method stays. This pairing
       // answers 33, while the same default with an odd Id and an extra Reference, below, answers
       // 0.
       TemplateParts parts;
       parts.canonicalizationMethod = "http://www.w3.org/2001/10/xml-exc-c14n#";
       return templateText(parts);
     },
     Commitment::ProofOfApproval, 33},
    {"LegacyMethodWithCanonicalXmlWithComments",
     [] {
       TemplateParts parts;
       parts.canonicalizationMethod = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments";
       return templateText(parts);
     },
     Commitment::ProofOfApproval, 33},
    {"LegacyMethodWithOddIdAndSha1Digests",
     [] {
       // An Id that starts with a digit, and an extra Reference with referenceTo's default digest,
       // are both refused for current signatures but accepted with the default method.
       TemplateParts parts;
       parts.signatureAttributes = " Id=\"2-podpis\"";
       parts.references += referenceTo("#a");
       return templateText(parts);
     },
     Commitment::ProofOfApproval, 0},
    {"CurrentMethodWithCanonicalXml11",
     [] { return currentTemplate([](TemplateParts& p) { p.canonicalizationMethod = "http://www.w3.org/2006/12/xml-c14n11"; }); },
     Commitment::ProofOfApproval, 0},
    {"CurrentMethodWithSha512Digest",
     [] {
       return currentTemplate(
           [](TemplateParts& p) { p.references += referenceTo("#a", "http://www.w3.org/2001/04/xmlenc#sha512"); });
     },
     Commitment::ProofOfApproval, 0},
    {"CurrentMethodSha1ReferenceDigest", kCurrentSignatureRefusals[0].second, Commitment::ProofOfApproval, 33},
    {"CurrentMethodMd5ReferenceDigest", kCurrentSignatureRefusals[1].second, Commitment::ProofOfApproval, 33},
    {"CurrentMethodSignatureIdNotAnNcName", kCurrentSignatureRefusals[2].second, Commitment::ProofOfApproval, 33},
    {"CurrentMethodUnknownCanonicalization", kCurrentSignatureRefusals[3].second, Commitment::ProofOfApproval, 33},
    {"NoEmptyUriReference", [] { return withReferences(referenceTo("#a")); }, Commitment::ProofOfApproval, 90},
    {"SignedInfoOutsideSignature",
     [] {
       // Assumes the template opens with "<ds:Signature". It renames that opening tag and the last
       // ds:Signature, its closing tag, so SignedInfo sits inside an element of another name.
       std::string text = templateText();
       text.replace(1, 12, "ds:Envelope");
       return text.replace(text.rfind("ds:Signature"), 12, "ds:Envelope");
     },
     Commitment::ProofOfApproval, 90},
};

// gtest builds a new EngineTest fixture for each row.
class CompletionResult : public EngineTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(CompletionResult, DecidedByTheFirstFailingStep) {
  EXPECT_EQ(sign(GetParam().document(), GetParam().commitment), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Table, CompletionResult, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class CompletionArguments : public EngineTest {
 protected:
  // Calls completeSignature with the raw arguments as given. Any nonzero answer must leave the
  // output as it was, which the "untouched" marker shows.
  int complete(const char* certificate, const char* documentHex, Commitment commitment = Commitment::ProofOfApproval) {
    std::string output = "untouched";
    const int code = engine.completeSignature(certificate, documentHex, commitment, output);
    if (code != 0) {
      EXPECT_EQ(output, "untouched");
    }
    return code;
  }
};

TEST_F(CompletionArguments, MissingTextsAndBadHex) {
  const std::string documentHex = toHex(templateText());
  // A null certificate or a null document answers 6. An odd digit count and an empty hex text both
  // answer 33.
  EXPECT_EQ(complete(nullptr, documentHex.c_str()), 6);
  EXPECT_EQ(complete(certificateText.c_str(), nullptr), 6);
  EXPECT_EQ(complete(certificateText.c_str(), "ABC"), 33);
  EXPECT_EQ(complete(certificateText.c_str(), ""), 33);
  // A character that is not a hex digit would once have decoded as 0 and changed what is signed.
  for (const char notADigit : {'G', ' ', 'x', '\n'}) {
    std::string mistyped = documentHex;
    // Position 20 lies well inside the hex, so each non-digit replaces one digit of a pair.
    mistyped[20] = notADigit;
    EXPECT_EQ(complete(certificateText.c_str(), mistyped.c_str()), 33) << notADigit;
  }
  // The parser reads the document in pieces: a fault far past the first piece, or in what
  // follows the document element, is found all the same.
  const std::string longHex = toHex(templateText() + "<!--" + std::string(20000, 'x') + "-->\n");
  // One position falls mid-document. The other is the last digit, which lies in the newline after
  // the trailing comment, past the root element.
  for (const std::size_t at : {longHex.size() / 2, longHex.size() - 1}) {
    std::string mistyped = longHex;
    mistyped[at] = 'G';
    EXPECT_EQ(complete(certificateText.c_str(), mistyped.c_str()), 33) << at;
  }
  // Left unchanged, the long document signs, so the failures above come from the mistyped digit
  // alone.
  EXPECT_EQ(complete(certificateText.c_str(), longHex.c_str()), 0);
  std::string lowerCase = documentHex;
  for (char& c : lowerCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Lower-case hex digits are read the same as upper-case ones.
  EXPECT_EQ(complete(certificateText.c_str(), lowerCase.c_str()), 0);
}

TEST_F(CompletionArguments, CertificateFaults) {
  const std::string documentHex = toHex(templateText());
  // A short base64 text, and a PEM block whose body is not a certificate, both answer 21.
  EXPECT_EQ(complete("MIIB", documentHex.c_str()), 21);
  EXPECT_EQ(complete("-----BEGIN CERTIFICATE-----\nTWFuTWFu\n-----END CERTIFICATE-----\n", documentHex.c_str()), 21);
  // A certificate whose key has no entry in the fixture's store; completing with it answers 34.
  X509Ptr stranger = makeCertificate({{{"CN", "Not in the store"}}}, sharedRsaKey(2048, 2), nullptr,
                                     sharedRsaKey(2048, 2));
  EXPECT_EQ(complete(pemOf(stranger.get()).c_str(), documentHex.c_str()), 34);
  // The template is examined first.
  EXPECT_EQ(complete("MIIB", toHex("<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>").c_str()), 90);
  EXPECT_EQ(complete("MIIB", toHex(templateText().substr(0, 50)).c_str()), 33);
}

TEST_F(CompletionArguments, CancelledKeyPromptIs34) {
  // A key is added with a secret, and the scripted prompt's only answer is null. The call answers
  // 34 after exactly one prompt request.
  addKey("0001-signer", sharedRsaKey(2048), "secret");
  prompt.answers = {nullptr};
  EXPECT_EQ(complete(certificateText.c_str(), toHex(templateText()).c_str()), 34);
  EXPECT_EQ(prompt.requests.size(), 1u);
}

// A key that asks for nothing is used only once the user allowed it, having been told what the
// signature covers: the document's element and size, its data and its text as it is signed.
TEST_F(CompletionArguments, TheKeyIsUsedOnlyOnceAllowedWithWhatIsSignedDisclosed) {
  // The first call is refused at the allow step and the second is allowed, so two disclosures are
  // recorded, and the checks read the last. It must name the prefixed root element, the template's
  // exact byte count and one data reference. Its text must begin at the signature and already hold
  // SignedProperties.
  const std::string document = templateText();
  prompt.allowsUse = false;
  EXPECT_EQ(complete(certificateText.c_str(), toHex(document).c_str()), 34);
  prompt.allowsUse = true;
  EXPECT_EQ(complete(certificateText.c_str(), toHex(document).c_str()), 0);
  ASSERT_EQ(prompt.disclosures.size(), 2u);
  const SignatureDisclosure& disclosed = prompt.disclosures.back();
  EXPECT_EQ(disclosed.rootElement, "ds:Signature");
  EXPECT_EQ(disclosed.documentBytes, document.size());
  EXPECT_EQ(disclosed.dataReferences, std::vector<std::string>{"cały dokument — text/xml"});
  const std::string text = disclosed.text(0).text;
  EXPECT_EQ(text.rfind("<ds:Signature", 0), 0u) << text;
  EXPECT_NE(text.find("SignedProperties"), std::string::npos) << "the text as it is signed";
  // Once completeSignature returns, the process-wide context must no longer point at the
  // disclosure.
  EXPECT_EQ(CryptoContext::process().disclosure, nullptr) << "kept past the signature";
  EXPECT_TRUE(disclosed.text(0).whole);
}

// A long document's text is shown in part, never cut inside a character.
TEST_F(CompletionArguments, ALongDocumentsTextIsDisclosedInPartAtACharacter) {
  // Three thousand two-byte characters make the text too long to disclose whole. The optional
  // one-byte pad shifts them by one byte, so in one of the two runs the limit would fall inside a
  // character. The loop decodes the shown text character by character, and a zero length means it
  // ended mid-character. At least kDisclosedText - 1 bytes must remain.
  for (const std::string pad : {"", "x"}) {
    TemplateParts parts;
    std::string polish;
    for (int i = 0; i < 3000; ++i) polish += "\xC5\xBC";  // ż
    parts.afterSignedInfo = "<ds:Object>" + pad + polish + "</ds:Object>";
    ASSERT_EQ(complete(certificateText.c_str(), toHex(templateText(parts)).c_str()), 0);
    const DisclosedText text = prompt.disclosures.back().text(0);
    EXPECT_FALSE(text.whole);
    EXPECT_GE(text.text.size(), ScriptedPrompt::kDisclosedText - 1);
    for (std::string_view rest = text.text; !rest.empty();) {
      char32_t code = 0;
      const std::size_t length = decodeUtf8(rest, code);
      ASSERT_GT(length, 0u) << "cut inside a character, pad " << pad.size();
      rest.remove_prefix(length);
    }
  }
}

// Every refusal answers 33 and leaves the prompt's request list empty, even though a usable key is
// present.
TEST_F(CompletionArguments, CurrentSignatureRefusalsComeBeforeTheKeyPrompt) {
  addKey("0001-signer", sharedRsaKey(2048), "secret");
  for (const auto& [name, document] : kCurrentSignatureRefusals) {
    EXPECT_EQ(complete(certificateText.c_str(), toHex(document()).c_str()), 33) << name;
  }
  EXPECT_TRUE(prompt.requests.empty());
}

// The answer of another call, "0|" followed by the certificate, is taken as the certificate text
// and signs with 0.
TEST_F(CompletionArguments, WholeGetCertificateAnswerWorksAsCertificateText) {
  std::string output;
  const std::string answer = "0|" + certificateText;
  EXPECT_EQ(engine.completeSignature(answer.c_str(), toHex(templateText()).c_str(), Commitment::ProofOfApproval,
                                     output),
            0);
}

}  // namespace
