// Where unsigned properties go in a signed document's own bytes, and which documents are
// refused before anything is asked of a server.
#include "extend/signature_document.h"

#include <gtest/gtest.h>

#include <string>

#include "extend/extend_failure.h"

namespace {

const std::string kDsig = "http://www.w3.org/2000/09/xmldsig#";
const std::string kXades = "http://uri.etsi.org/01903/v1.3.2#";

// A signature whose Object holds `qualifyingProperties`; the namespaces declared on the root.
std::string signedDocument(const std::string& qualifyingProperties, const std::string& declarations =
                                                                          " xmlns:ds=\"" + kDsig + "\" xmlns:xades=\"" + kXades + "\"") {
  return "<doc" + declarations + "><ds:Signature Id=\"s\"><ds:SignedInfo/><ds:SignatureValue>AAAA</ds:SignatureValue>"
         "<ds:Object>" + qualifyingProperties + "</ds:Object></ds:Signature></doc>";
}

const std::string kSigned = "<xades:SignedProperties Id=\"p\"/>";
const std::string kProperty = "<xades:SignatureTimeStamp/>";

struct Placement {
  const char* name;
  std::string before;
  std::string after;
};

void PrintTo(const Placement& placement, std::ostream* os) { *os << placement.name; }

class UnsignedPropertiesPlacement : public testing::TestWithParam<Placement> {};

TEST_P(UnsignedPropertiesPlacement, GoesWhereTheSchemaHasItAndLeavesEveryOtherByte) {
  const SignatureDocument document(signedDocument(GetParam().before));
  EXPECT_EQ(document.withUnsignedSignatureProperties(kProperty), signedDocument(GetParam().after));
}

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

TEST(SignatureDocumentNames, NewElementsUseThePrefixesInScopeOrDeclareTheirOwn) {
  const std::string properties = "<QualifyingProperties xmlns=\"" + kXades + "\"><SignedProperties/></QualifyingProperties>";
  const SignatureDocument defaultXades(signedDocument(properties));
  EXPECT_EQ(defaultXades.xadesName("SignatureTimeStamp"), "SignatureTimeStamp");
  EXPECT_EQ(defaultXades.dsigStartTag("CanonicalizationMethod"), "<ds:CanonicalizationMethod");

  const std::string dsigByDefault =
      "<Signature xmlns=\"" + kDsig + "\"><SignatureValue>AAAA</SignatureValue><Object><x:QualifyingProperties xmlns:x=\"" +
      kXades + "\"><x:SignedProperties/></x:QualifyingProperties></Object></Signature>";
  const SignatureDocument otherPrefix(dsigByDefault);
  EXPECT_EQ(otherPrefix.xadesName("SignatureTimeStamp"), "x:SignatureTimeStamp");
  EXPECT_EQ(otherPrefix.dsigStartTag("CanonicalizationMethod"), "<ds:CanonicalizationMethod xmlns:ds=\"" + kDsig + "\"");
}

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
  } catch (const ExtendFailure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::NotExtendable);
    EXPECT_NE(std::string(failure.what()).find(GetParam().message), std::string::npos) << failure.what();
  }
}

const std::string kProperties = "<xades:QualifyingProperties>" + kSigned + "</xades:QualifyingProperties>";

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
