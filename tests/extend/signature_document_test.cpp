// Where unsigned properties go in a signed document's own bytes, and which documents are
// refused before anything is asked of a server.
#include "extend/signature_document.h"

#include <gtest/gtest.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>

#include "validation/check_failure.h"

namespace {

// Namespace URIs of XML-DSig and XAdES 1.3.2, used both to build documents and to bind prefixes in
// countIn's XPath.
const std::string kDsig = "http://www.w3.org/2000/09/xmldsig#";
const std::string kXades = "http://uri.etsi.org/01903/v1.3.2#";

// A signature whose Object holds `qualifyingProperties`; the namespaces declared on the root.
std::string signedDocument(const std::string& qualifyingProperties, const std::string& declarations =
                                                                          " xmlns:ds=\"" + kDsig + "\" xmlns:xades=\"" + kXades + "\"") {
  // The Signature has Id s and an empty SignedInfo. Expected results are built with this same
  // function, so they can be compared byte for byte. By default, declarations bind ds and xades on
  // the root.
  return "<doc" + declarations + "><ds:Signature Id=\"s\"><ds:SignedInfo/><ds:SignatureValue>AAAA</ds:SignatureValue>"
         "<ds:Object>" + qualifyingProperties + "</ds:Object></ds:Signature></doc>";
}

// kSigned is the minimal SignedProperties every accepted document needs; kProperty is the unsigned
// property each placement test inserts.
const std::string kSigned = "<xades:SignedProperties Id=\"p\"/>";
const std::string kProperty = "<xades:SignatureTimeStamp/>";

// A named before/after pair; name labels the generated test and is what PrintTo shows on failure.
struct Placement {
  const char* name;
  std::string before;
  std::string after;
};

void PrintTo(const Placement& placement, std::ostream* os) { *os << placement.name; }

class UnsignedPropertiesPlacement : public testing::TestWithParam<Placement> {};

// The whole output is compared with the expected document, so any byte changed outside the
// inserted text fails the test.
TEST_P(UnsignedPropertiesPlacement, GoesWhereTheSchemaHasItAndLeavesEveryOtherByte) {
  const SignatureDocument document(signedDocument(GetParam().before));
  EXPECT_EQ(document.withUnsignedSignatureProperties(kProperty), signedDocument(GetParam().after));
}

// The cases run as follows. With no UnsignedProperties, both wrappers are added after
// SignedProperties. After a CounterSignature, the property goes after it and its newline, and the
// space in the end tag is kept. When an empty-element tag's attribute holds "/>", the tag's real
// end lies past the quoted value. With only UnsignedDataObjectProperties, that element stays after
// the new UnsignedSignatureProperties. A self-closed UnsignedProperties is opened into start and
// end tags.
INSTANTIATE_TEST_SUITE_P(
    Extension, UnsignedPropertiesPlacement,
    testing::Values(
        Placement{"NoUnsignedPropertiesYet", "<xades:QualifyingProperties Target=\"#s\">" + kSigned + "</xades:QualifyingProperties>",
                  "<xades:QualifyingProperties Target=\"#s\">" + kSigned +
                      "<xades:UnsignedProperties><xades:UnsignedSignatureProperties>" + kProperty +
                      "</xades:UnsignedSignatureProperties></xades:UnsignedProperties></xades:QualifyingProperties>"},
        Placement{"AfterTheLastSignatureProperty",
                  "<xades:QualifyingProperties>" + kSigned + "<xades:UnsignedProperties><xades:UnsignedSignatureProperties >"
                      "<xades:CounterSignature/>\n</xades:UnsignedSignatureProperties ></xades:UnsignedProperties></xades:QualifyingProperties>",
                  "<xades:QualifyingProperties>" + kSigned + "<xades:UnsignedProperties><xades:UnsignedSignatureProperties >"
                      "<xades:CounterSignature/>\n" + kProperty +
                      "</xades:UnsignedSignatureProperties ></xades:UnsignedProperties></xades:QualifyingProperties>"},
        Placement{"InAnEmptyElementTag",
                  "<xades:QualifyingProperties>" + kSigned +
                      "<xades:UnsignedProperties><xades:UnsignedSignatureProperties a=\"/>\"/></xades:UnsignedProperties></xades:QualifyingProperties>",
                  "<xades:QualifyingProperties>" + kSigned + "<xades:UnsignedProperties><xades:UnsignedSignatureProperties a=\"/>\">" +
                      kProperty + "</xades:UnsignedSignatureProperties></xades:UnsignedProperties></xades:QualifyingProperties>"},
        Placement{"BeforeTheDataObjectProperties",
                  "<xades:QualifyingProperties>" + kSigned +
                      "<xades:UnsignedProperties Id=\"u\"><xades:UnsignedDataObjectProperties/></xades:UnsignedProperties></xades:QualifyingProperties>",
                  "<xades:QualifyingProperties>" + kSigned + "<xades:UnsignedProperties Id=\"u\"><xades:UnsignedSignatureProperties>" +
                      kProperty + "</xades:UnsignedSignatureProperties><xades:UnsignedDataObjectProperties/></xades:UnsignedProperties>"
                      "</xades:QualifyingProperties>"},
        Placement{"InAnEmptyUnsignedProperties",
                  "<xades:QualifyingProperties>" + kSigned + "<xades:UnsignedProperties/></xades:QualifyingProperties>",
                  "<xades:QualifyingProperties>" + kSigned + "<xades:UnsignedProperties><xades:UnsignedSignatureProperties>" +
                      kProperty + "</xades:UnsignedSignatureProperties></xades:UnsignedProperties></xades:QualifyingProperties>"}),
    [](const testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

// How many nodes `expression` selects in `xml`, with "ds" and "xades" bound; -1 when it does not parse.
int countIn(const std::string& xml, const std::string& expression) {
  // XML_PARSE_NONET keeps the parse off the network; a document that fails to parse gives -1.
  XmlDocPtr document(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
  if (!document) return -1;
  XPathContextPtr context(xmlXPathNewContext(document.get()));
  xmlXPathRegisterNs(context.get(), BAD_CAST "ds", BAD_CAST kDsig.c_str());
  xmlXPathRegisterNs(context.get(), BAD_CAST "xades", BAD_CAST kXades.c_str());
  // Wrapping the expression in count() turns any node set into one number; a failed evaluation
  // gives -1.
  XPathObjectPtr result(xmlXPathEvalExpression(BAD_CAST("count(" + expression + ")").c_str(), context.get()));
  return result ? static_cast<int>(xmlXPathCastToNumber(result.get())) : -1;
}

// A document with two signatures side by side, the first countersigned: the signature named
// by its Id is the one extended (a counter-signature too, only when named); unnamed, the
// document must hold one top-level signature.
TEST(SignatureDocumentChoice, TheSignatureNamedOrTheOneAtTheTopIsExtended) {
  // Builds a Signature whose QualifyingProperties target its own Id, with optional unsigned
  // properties.
  const auto signature = [](const std::string& id, const std::string& unsignedProperties) {
    return "<ds:Signature Id=\"" + id + "\"><ds:SignedInfo/><ds:SignatureValue>AAAA</ds:SignatureValue><ds:Object>"
           "<xades:QualifyingProperties Target=\"#" + id + "\">" + kSigned + unsignedProperties +
           "</xades:QualifyingProperties></ds:Object></ds:Signature>";
  };
  // s1 carries c1 as a counter-signature nested in its unsigned properties, so c1 is a
  // ds:Signature below the top level.
  const std::string first = signature("s1", "<xades:UnsignedProperties><xades:UnsignedSignatureProperties>"
                                            "<xades:CounterSignature>" + signature("c1", "") + "</xades:CounterSignature>"
                                            "</xades:UnsignedSignatureProperties></xades:UnsignedProperties>");
  const std::string root = "<doc xmlns:ds=\"" + kDsig + "\" xmlns:xades=\"" + kXades + "\">";
  const std::string both = root + first + signature("s2", "") + "</doc>";
  // The path walks direct children from the named Signature, so a stamp under c1 does not count
  // for s1.
  const auto stampsOf = [](const std::string& id) {
    return "//ds:Signature[@Id='" + id + "']/ds:Object/xades:QualifyingProperties/xades:UnsignedProperties/"
           "xades:UnsignedSignatureProperties/xades:SignatureTimeStamp";
  };
  // For each Id, exactly one stamp exists in the whole document, and it sits under that signature,
  // so no other signature was changed.
  for (const char* id : {"s1", "c1", "s2"}) {
    const std::string extended = SignatureDocument(both, id).withUnsignedSignatureProperties(kProperty);
    EXPECT_EQ(countIn(extended, "//xades:SignatureTimeStamp"), 1) << id;
    EXPECT_EQ(countIn(extended, stampsOf(id)), 1) << id;
  }
  // With no Id the single top-level signature is chosen; the nested c1 does not make the choice
  // ambiguous.
  const std::string alone = SignatureDocument(root + first + "</doc>").withUnsignedSignatureProperties(kProperty);
  EXPECT_EQ(countIn(alone, stampsOf("s1")), 1) << "the top-level signature, its counter-signature aside";
  // An empty Id counts as none, so with two top-level signatures the refusal lists both Ids; an Id
  // absent from the document is refused by name.
  for (const std::string& id : {std::string(), std::string("elsewhere")}) {
    try {
      SignatureDocument document(both, id);
      FAIL() << "accepted " << id;
    } catch (const CheckFailure& failure) {
      const std::string message = failure.what();
      EXPECT_NE(message.find(id.empty() ? "Ids \"s1\", \"s2\"" : "no ds:Signature with Id \"elsewhere\""), std::string::npos)
          << message;
    }
  }
}

TEST(SignatureDocumentNames, NewElementsUseThePrefixesInScopeOrDeclareTheirOwn) {
  const std::string properties = "<QualifyingProperties xmlns=\"" + kXades + "\"><SignedProperties/></QualifyingProperties>";
  const SignatureDocument defaultXades(signedDocument(properties));
  // With XAdES as the default namespace, new XAdES elements go unprefixed, while the ds prefix
  // bound on the root is reused.
  EXPECT_EQ(defaultXades.xadesName("SignatureTimeStamp"), "SignatureTimeStamp");
  EXPECT_EQ(defaultXades.dsigStartTag("CanonicalizationMethod"), "<ds:CanonicalizationMethod");

  const std::string dsigByDefault =
      "<Signature xmlns=\"" + kDsig + "\"><SignatureValue>AAAA</SignatureValue><Object><x:QualifyingProperties xmlns:x=\"" +
      kXades + "\"><x:SignedProperties/></x:QualifyingProperties></Object></Signature>";
  // Here XML-DSig is the default namespace and XAdES is bound to x. XAdES names therefore take x,
  // and a ds start tag declares ds itself, since no prefix for XML-DSig is in scope.
  const SignatureDocument otherPrefix(dsigByDefault);
  EXPECT_EQ(otherPrefix.xadesName("SignatureTimeStamp"), "x:SignatureTimeStamp");
  EXPECT_EQ(otherPrefix.dsigStartTag("CanonicalizationMethod"), "<ds:CanonicalizationMethod xmlns:ds=\"" + kDsig + "\"");
}

// Documents whose unsigned properties are written in other prefixes than QualifyingProperties:
// the new time-stamp is in the XAdES namespace, its method in XML-DSig's, and the document stays
// well-formed.
class OtherPrefixesBelow : public testing::TestWithParam<Placement> {};

TEST_P(OtherPrefixesBelow, NewPropertiesLandInTheirNamespaces) {
  const SignatureDocument document(signedDocument(GetParam().before));
  // dsigStartTag leaves the tag open, so the caller ends it, here with "/>".
  const std::string property = "<" + document.xadesName("SignatureTimeStamp") + ">" +
                               document.dsigStartTag("CanonicalizationMethod") + "/></" +
                               document.xadesName("SignatureTimeStamp") + ">";
  const std::string extended = document.withUnsignedSignatureProperties(property);
  // The XPath binds its own prefixes to the URIs, so it passes whatever prefixes the document
  // uses, as long as each new element is in the right namespace.
  EXPECT_EQ(countIn(extended, "//xades:UnsignedProperties/xades:UnsignedSignatureProperties/xades:SignatureTimeStamp/"
                              "ds:CanonicalizationMethod"),
            1)
      << extended;
  // after is only a fragment; it pins down which spelling was chosen at the insertion point.
  EXPECT_NE(extended.find(GetParam().after), std::string::npos) << extended;
}

// In SelfClosedInAnotherPrefix, the u-prefixed element is opened and new elements take u. In
// XadesPrefixBoundAnewBelow, xades means something else where the insertion happens, so u is used.
// In XadesByDefaultBelow, XAdES is the default there, so the stamp goes unprefixed while ds from
// the root still applies. In DsigPrefixBoundAnewBelow, ds is rebound below, so the method
// redeclares ds for XML-DSig.
INSTANTIATE_TEST_SUITE_P(
    Extension, OtherPrefixesBelow,
    testing::Values(
        Placement{"SelfClosedInAnotherPrefix",
                  "<xades:QualifyingProperties>" + kSigned + "<u:UnsignedProperties xmlns:u=\"" + kXades +
                      "\"/></xades:QualifyingProperties>",
                  "</u:UnsignedSignatureProperties></u:UnsignedProperties>"},
        Placement{"XadesPrefixBoundAnewBelow",
                  "<xades:QualifyingProperties>" + kSigned + "<u:UnsignedProperties xmlns:u=\"" + kXades +
                      "\" xmlns:xades=\"urn:other\"><u:UnsignedSignatureProperties/></u:UnsignedProperties>"
                      "</xades:QualifyingProperties>",
                  "<u:SignatureTimeStamp>"},
        Placement{"XadesByDefaultBelow",
                  "<xades:QualifyingProperties>" + kSigned + "<UnsignedProperties xmlns=\"" + kXades +
                      "\"><UnsignedSignatureProperties></UnsignedSignatureProperties></UnsignedProperties>"
                      "</xades:QualifyingProperties>",
                  "<SignatureTimeStamp><ds:CanonicalizationMethod/></SignatureTimeStamp>"},
        Placement{"DsigPrefixBoundAnewBelow",
                  "<xades:QualifyingProperties>" + kSigned + "<xades:UnsignedProperties xmlns:ds=\"urn:other\">"
                      "<xades:UnsignedSignatureProperties/></xades:UnsignedProperties></xades:QualifyingProperties>",
                  "<xades:SignatureTimeStamp><ds:CanonicalizationMethod xmlns:ds=\"" + kDsig + "\"/>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A document that must be refused, and a fragment its message must contain.
struct Refusal {
  const char* name;
  std::string document;
  std::string message;
};

void PrintTo(const Refusal& refusal, std::ostream* os) { *os << refusal.name; }

class NotExtendable : public testing::TestWithParam<Refusal> {};

TEST_P(NotExtendable, IsRefusedWithItsReason) {
  try {
    SignatureDocument document(GetParam().document);
    FAIL() << "accepted";
  } catch (const CheckFailure& failure) {
    // Every refusal here is of kind UnusableInput, whatever its message.
    EXPECT_EQ(failure.kind(), FailureKind::UnusableInput);
    EXPECT_NE(std::string(failure.what()).find(GetParam().message), std::string::npos) << failure.what();
  }
}

// QualifyingProperties that pass, so the DocumentType and NotUtf8 cases fail only for what they
// put in front.
const std::string kProperties = "<xades:QualifyingProperties>" + kSigned + "</xades:QualifyingProperties>";

// Each case breaks one requirement: a well-formed document, a ds:Signature, only one of them when
// none is named, a SignatureValue, QualifyingProperties, SignedProperties within them, no DOCTYPE,
// and UTF-8 as the declared encoding.
INSTANTIATE_TEST_SUITE_P(
    Extension, NotExtendable,
    testing::Values(
        Refusal{"NotXml", "<doc><unclosed></doc>", "not well-formed"},
        Refusal{"NoSignature", "<doc/>", "no ds:Signature"},
        Refusal{"TwoSignatures", "<doc xmlns:ds=\"" + kDsig + "\"><ds:Signature/><ds:Signature/></doc>", "more than one"},
        Refusal{"NoSignatureValue", "<ds:Signature xmlns:ds=\"" + kDsig + "\"/>", "no ds:SignatureValue"},
        Refusal{"NoQualifyingProperties", signedDocument(""), "no XAdES QualifyingProperties"},
        Refusal{"NoSignedProperties", signedDocument("<xades:QualifyingProperties/>"), "no SignedProperties"},
        Refusal{"DocumentType", "<!DOCTYPE doc [<!ENTITY e \"<x/>\">]>" + signedDocument(kProperties), "document type"},
        Refusal{"NotUtf8", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>" + signedDocument(kProperties), "not in UTF-8"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
