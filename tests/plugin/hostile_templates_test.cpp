// Templates an attacker or a careless server may send, through the real plugin library as a
// page sends them: each answers its code, and every document the plugin signs parses and
// verifies with xmlsec1.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "embedded_plugin.h"
#include "engine_fixture.h"
#include "page_actions.h"
#include "xmlsec_verifier.h"

namespace {

// The ds namespace declaration, needed on wrapper roots that hold signature markup outside a
// single template.
const std::string kDsigNs = "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"";

// Cuts the SignedInfo element out of a full template built with the given references. The 16 added
// to the closing tag's position is the length of "</ds:SignedInfo>", so the cut keeps that tag:
// with the opening tag at 40 and the closing one at 300, it takes 276 characters.
std::string signedInfoWith(const std::string& references) {
  TemplateParts parts;
  parts.references = references;
  const std::string text = templateText(parts);
  const std::size_t start = text.find("<ds:SignedInfo>");
  return text.substr(start, text.find("</ds:SignedInfo>") + 16 - start);
}

// Concatenates `times` copies of item; zero or a negative count gives an empty string.
std::string repeated(const std::string& item, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += item;
  return text;
}

// Like repeated, but each piece is built from its index, 0 to times - 1, so generated attribute
// and prefix names stay distinct.
std::string numbered(const std::function<std::string(int)>& item, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += item(i);
  return text;
}

// A default template with extra markup after SignedInfo and extra attributes on the Signature
// element; attributes must start with a space.
std::string withAfterSignedInfo(const std::string& afterSignedInfo, const std::string& attributes = "") {
  TemplateParts parts;
  parts.afterSignedInfo = afterSignedInfo;
  parts.signatureAttributes = attributes;
  return templateText(parts);
}

// A signature someone finished before (its value is not checked here), with a counter-signature
// inside its unsigned properties when given.
std::string finishedSignature(const std::string& id, const std::string& counterSignature = "") {
  const std::string xades = "xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\"";
  // Unsigned properties are emitted only when a counter-signature is given; otherwise the
  // qualifying properties hold only empty signed properties.
  const std::string unsignedProperties =
      counterSignature.empty() ? ""
                               : "<xades:UnsignedProperties><xades:UnsignedSignatureProperties><xades:CounterSignature>" +
                                     counterSignature +
                                     "</xades:CounterSignature></xades:UnsignedSignatureProperties></xades:UnsignedProperties>";
  // The SignatureValue carries a base64 value, which marks this Signature as finished; its Id and
  // the QualifyingProperties Target are both derived from id.
  return withAfterSignedInfo("<ds:SignatureValue Id=\"" + id + "-value\">c2lnbmF0dXJl</ds:SignatureValue><ds:Object>"
                             "<xades:QualifyingProperties " + xades + " Target=\"#" + id + "\"><xades:SignedProperties/>" +
                                 unsignedProperties + "</xades:QualifyingProperties></ds:Object>",
                             " Id=\"" + id + "\"");
}

// One row: the document is built only when the test runs, so the multi-megabyte cases cost nothing
// at registration. receipt is passed through to sign, and code is the answer code expected.
struct HostileCase {
  const char* name;
  std::function<std::string()> document;
  bool receipt;
  int code;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Code 0 means the plugin returns a signed document, which the test then parses and verifies.
// Among the size cases, 999 attributes on one element are signed, while 100000 answer 33.
const HostileCase kCases[] = {
    // One signature, unambiguous.
    {"DecoySignedInfoInAnObjectForAReceipt",
     [] {
       TemplateParts parts;
       // The real SignedInfo names the enveloped reference and two ids, while an Object carries a
       // second SignedInfo naming only the enveloped reference.
       parts.references = kEnvelopedReference + referenceTo("#a") + referenceTo("#b");
       parts.afterSignedInfo = "<ds:Object>" + signedInfoWith(kEnvelopedReference) + "</ds:Object>";
       return templateText(parts);
     },
     true, 33},
    {"DecoySignatureFirst",
     [] {
       const std::string decoy = templateText();
       // Two complete templates side by side under one root, so there is no single template to
       // complete.
       return "<doc " + kDsigNs + ">" + decoy + templateText() + "</doc>";
     },
     false, 33},
    {"SignatureNestedInAnObject", [] { return withAfterSignedInfo("<ds:Object>" + templateText() + "</ds:Object>"); },
     false, 33},
    {"TwoSignedInfos", [] { return withAfterSignedInfo(signedInfoWith(kEnvelopedReference)); }, false, 33},
    {"SignedInfoNotFirst",
     [] {
       std::string text = templateText();
       // Puts a KeyInfo ahead of SignedInfo inside the Signature, so SignedInfo is no longer its
       // first child.
       text.insert(text.find("<ds:SignedInfo>"), "<ds:KeyInfo/>");
       return text;
     },
     false, 33},
    {"TwoKeyInfos", [] { return withAfterSignedInfo("<ds:KeyInfo/><ds:KeyInfo/>"); }, false, 33},
    {"TwoSignatureValues", [] { return withAfterSignedInfo("<ds:SignatureValue/><ds:SignatureValue/>"); }, false, 33},
    {"QualifyingPropertiesPresent",
     [] {
       return withAfterSignedInfo(
           "<ds:Object><xades:QualifyingProperties xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\"/></ds:Object>");
     },
     false, 33},
    {"SignedInfoOutsideAnySignature",
     [] { return "<doc " + kDsigNs + ">" + signedInfoWith(kEnvelopedReference) + "</doc>"; }, false, 90},
    {"SignatureInsideADocument",
     [] {
       TemplateParts parts;
       // The Signature sits inside the document it signs, with a digest taken over the document's
       // own markup; this layout is signed successfully.
       parts.references = referenceWithDigest("", "<doc xmlns=\"urn:d\"><a>x</a></doc>", kSha1Uri, true);
       return "<doc xmlns=\"urn:d\"><a>x</a>" + templateText(parts) + "</doc>";
     },
     false, 0},
    {"PlaceholderSignatureValueWithId", [] { return withAfterSignedInfo("<ds:SignatureValue Id=\"wartosc\"/>"); },
     false, 0},
    // Documents that already carry signatures: finished ones (a SignatureValue with a value)
    // are data; the one unfinished Signature is completed, and only it.
    {"TwoUnfinishedSignaturesBesideAFinishedOne",
     [] { return "<doc " + kDsigNs + ">" + finishedSignature("s1") + templateText() + templateText() + "</doc>"; },
     false, 33},
    {"OnlyFinishedSignatures", [] { return "<doc " + kDsigNs + ">" + finishedSignature("s1") + "</doc>"; }, false, 90},
    {"ATemplateWithAValueIsFinished", [] { return withAfterSignedInfo("<ds:SignatureValue>old</ds:SignatureValue>"); },
     false, 90},
    {"UnfinishedSignaturesIdTakenByAnotherElement",
     [] { return "<doc " + kDsigNs + "><dane Id=\"s2\"/>" + withAfterSignedInfo("", " Id=\"s2\"") + "</doc>"; },
     false, 33},
    {"UnfinishedSignaturesIdTakenByAFinishedOne",
     [] { return "<doc " + kDsigNs + ">" + finishedSignature("s2") + withAfterSignedInfo("", " Id=\"s2\"") + "</doc>"; },
     false, 33},
    {"QualifyingPropertiesOutsideEverySignature",
     [] {
       return "<doc " + kDsigNs + "><xades:QualifyingProperties xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\"/>" +
              templateText() + "</doc>";
     },
     false, 33},
    {"CounterSignatureNamingNoSignatureValue",
     [] {
       TemplateParts parts;
       parts.references = referenceTo("#elsewhere");
       // The counter-signature inside the finished signature names only #elsewhere; with no
       // unfinished template outside it, the answer matches OnlyFinishedSignatures.
       return "<doc " + kDsigNs + ">" + finishedSignature("s1", templateText(parts)) + "</doc>";
     },
     false, 90},
    // Markup the parser would spend long on, or entities that could grow.
    {"AttributesOnOneElement",
     [] { return withAfterSignedInfo("<ds:Object><e" + numbered([](int i) { return " a" + std::to_string(i) + "=\"v\""; }, 100000) + "/></ds:Object>"); },
     false, 33},
    {"NamespacesOnTheSignature",
     [] {
       // 5000 distinct namespace declarations, p0 to p4999, placed on the Signature element
       // itself.
       return withAfterSignedInfo("", numbered([](int i) {
         return " xmlns:p" + std::to_string(i) + "=\"urn:p:" + std::to_string(i) + "\"";
       }, 5000));
     },
     false, 33},
    {"ThousandAttributesAreAllowed",
     [] { return withAfterSignedInfo("<ds:Object><e" + numbered([](int i) { return " a" + std::to_string(i) + "=\"v\""; }, 999) + "/></ds:Object>"); },
     false, 0},
    {"TenThousandReferences", [] {
       TemplateParts parts;
       // The enveloped reference plus 10000 identical references to the one Object with Id o; this
       // is still signed.
       parts.references =
           kEnvelopedReference +
           repeated(referenceWithDigest("#o", "<ds:Object " + kDsigNs + " Id=\"o\">x</ds:Object>"), 10000);
       parts.afterSignedInfo = "<ds:Object Id=\"o\">x</ds:Object>";
       return templateText(parts);
     },
     false, 0},
    {"NestedDeeperThanTheLimit",
     [] { return withAfterSignedInfo("<ds:Object>" + repeated("<d>", 300) + repeated("</d>", 300) + "</ds:Object>"); },
     false, 33},
    {"InternalEntity",
     [] { return "<!DOCTYPE ds:Signature [<!ENTITY e \"text\">]>" + withAfterSignedInfo("<ds:Object>&e;</ds:Object>"); },
     false, 33},
    {"UnusedParameterEntity", [] { return "<!DOCTYPE ds:Signature [<!ENTITY % p \"x\">]>" + templateText(); }, false,
     33},
    {"AttributeListDeclaration",
     [] {
       // An attribute-list declaration in an internal DTD is signed, unlike the entity
       // declarations above.
       return "<!DOCTYPE ds:Signature [<!ATTLIST dane nr ID #IMPLIED>]>" +
              withAfterSignedInfo("<ds:Object><dane nr=\"d1\">x</dane></ds:Object>");
     },
     false, 0},
    // Large attachments.
    {"TwelveMegabyteObject",
     [] { return withAfterSignedInfo("<ds:Object Id=\"skan\">" + std::string(12u << 20, 'Q') + "</ds:Object>"); },
     false, 0},
};

class HostileTemplates : public TemporaryStore, public ::testing::WithParamInterface<HostileCase> {
 protected:
  // Stores a signer certificate and a 2048-bit RSA key under the same label, then opens the built
  // plugin library; a failed open stops the test with the loader's error.
  void SetUp() override {
    TemporaryStore::SetUp();
    signer = signerCertificate({{"CN", "Jan Kowalski"}}, {0x07});
    addCertificate("0001-jan", signer.get());
    addKey("0001-jan", sharedRsaKey(2048));
    std::string error;
    ASSERT_TRUE(plugin.open(OVREL_PLUGIN_PATH, error)) << error;
  }
  void TearDown() override {
    // The library is closed before the store is torn down.
    plugin.close();
    TemporaryStore::TearDown();
  }

  X509Ptr signer;
  EmbeddedPlugin plugin;
};

TEST_P(HostileTemplates, AnswerTheirCode) {
  const std::string certificateText = pemOf(signer.get());
  // The document goes to the plugin hex-encoded, and the answer's payload comes back the same way.
  const std::string documentHex = toHex(GetParam().document());
  const Answer answer = parseAnswer(plugin.sign(certificateText, documentHex, GetParam().receipt));
  ASSERT_EQ(answer.code, GetParam().code);
  // Refusals carry no document; only a signed answer goes on to parsing and verification.
  if (answer.code != 0) return;
  std::string signedXml;
  ASSERT_TRUE(fromHex(answer.payload, signedXml));
  const SignedDocument parsed(signedXml);
  ASSERT_TRUE(parsed.parsed());
  // Verification uses xmlsec with the signer's certificate and the store's root.
  EXPECT_TRUE(verifiedByXmlsec(signedXml, certificateText, root));
}

// The address space the process maps now, in bytes.
std::size_t mappedBytes() {
  std::size_t pages = 0;
  // The first field of /proc/self/statm is the total program size in pages; if the file cannot be
  // opened or read, the result is 0. For example, 10000 pages of 4096 bytes give 40960000.
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm != nullptr) {
    if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(HostileTemplates, MemoryRunningOutAnswers7) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer maps more than the limit this test sets";
#endif
  const std::string certificateText = pemOf(signer.get());
  // The Object holds 40u << 20 = 41943040 bytes, and the hex text sent is twice that; it is built
  // before any limit applies.
  const std::string documentHex =
      toHex(withAfterSignedInfo("<ds:Object>" + std::string(40u << 20, 'Q') + "</ds:Object>"));
  // Runs in the death test's child process. The address-space limit allows only 64 MiB beyond what
  // is mapped when it is set, and _Exit hands the answer code back as the exit status without
  // running destructors.
  const auto signUnderALimit = [&] {
    const rlimit limit{mappedBytes() + (64u << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    std::_Exit(parseAnswer(plugin.sign(certificateText, documentHex)).code);
  };
  // Passes only if the plugin answers 7 rather than crashing or being killed once allocations
  // fail.
  EXPECT_EXIT(signUnderALimit(), ::testing::ExitedWithCode(7), "");
}

INSTANTIATE_TEST_SUITE_P(Table, HostileTemplates, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
