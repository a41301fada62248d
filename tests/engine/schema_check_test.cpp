// The schema check of a SignedInfo copy, offline, with the embedded schemas.
#include <gtest/gtest.h>

#include "engine/libxml_handles.h"
#include "engine/sign_engine.h"
#include "engine_fixture.h"

namespace {

struct SchemaCase {
  const char* name;
  std::string signedInfo;
  int code;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const SchemaCase& c, std::ostream* os) { *os << c.name; }

const std::string kMethods =
    "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>";

// The ds prefix is bound on SignedInfo itself, since it is parsed without an enclosing Signature.
std::string signedInfo(const std::string& content) {
  return "<ds:SignedInfo xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">" + content + "</ds:SignedInfo>";
}

class CheckSchema : public ::testing::TestWithParam<SchemaCase> {};

TEST_P(CheckSchema, Table) {
  SignEngine engine;
  const std::string& text = GetParam().signedInfo;
  XmlDocPtr document(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET));
  // The copy must parse, so the code compared below comes from the schema check and not from
  // parsing.
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(engine.checkSchema(document.get()), GetParam().code);
}

// Comments and repeated references pass with 0. A missing required child, an extra element, or a
// SignedInfo outside the ds namespace each give 120.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckSchema,
    ::testing::Values(
        SchemaCase{"Complete", signedInfo(kMethods + kEnvelopedReference), 0},
        SchemaCase{"CommentInside", signedInfo("<!-- note -->" + kMethods + kEnvelopedReference), 0},
        SchemaCase{"TwoReferencesWithTransforms", signedInfo(kMethods + kEnvelopedReference + kEnvelopedReference), 0},
        SchemaCase{"NoSignatureMethod",
                   signedInfo("<ds:CanonicalizationMethod Algorithm=\"x:c\"/>" + kEnvelopedReference), 120},
        SchemaCase{"ReferenceWithoutDigestValue",
                   signedInfo(kMethods + "<ds:Reference URI=\"\"><ds:DigestMethod Algorithm=\"x:d\"/></ds:Reference>"),
                   120},
        SchemaCase{"NoReference", signedInfo(kMethods), 120},
        SchemaCase{"UnknownElement", signedInfo(kMethods + kEnvelopedReference + "<ds:Extra/>"), 120},
        SchemaCase{"SignedInfoWithoutNamespace", "<SignedInfo/>", 120}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckSchemaArguments, AbsentDocument) {
  SignEngine engine;
  // A null document gives 6, a code distinct from the schema failure's 120.
  EXPECT_EQ(engine.checkSchema(nullptr), 6);
}

}  // namespace
