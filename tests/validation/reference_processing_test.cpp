// A reference's processed octets, as a verifier digests them: what each URI form and each
// transform takes from a small document, and the references that cannot be followed.
#include "validation/reference_processing.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>

#include "engine/libxml_handles.h"
#include "validation/digest_sink.h"
#include "validation/validation_problem.h"

namespace {

const std::string kDsig = "http://www.w3.org/2000/09/xmldsig#";
const std::string kFilter = "http://www.w3.org/2002/06/xmldsig-filter2";

// The document around a signature whose one Reference is `reference`.
std::string documentWith(const std::string& reference) {
  // The root's children in order are a comment, a (Id a1) holding b, c, e (Id e) whose base64 text
  // has a newline, and ds:Signature last. No whitespace nodes lie between them.
  return "<doc xmlns=\"urn:d\" xmlns:ds=\"" + kDsig + "\"><!-- c --><a Id=\"a1\">A<b>B</b></a><c>C</c><e Id=\"e\">SGVs\nbG8=</e>"
         "<ds:Signature Id=\"s\"><ds:SignedInfo>" + reference + "</ds:SignedInfo></ds:Signature></doc>";
}

// An empty transforms argument leaves out the Transforms element.
std::string reference(const std::string& uri, const std::string& transforms = "") {
  return "<ds:Reference URI=\"" + uri + "\">" + (transforms.empty() ? "" : "<ds:Transforms>" + transforms + "</ds:Transforms>") +
         "</ds:Reference>";
}

std::string transform(const std::string& algorithm, const std::string& content = "") {
  return "<ds:Transform Algorithm=\"" + algorithm + "\">" + content + "</ds:Transform>";
}

std::string filter(const std::string& steps) { return transform(kFilter, steps); }
std::string xpath(const std::string& operation, const std::string& expression) {
  // Binds d to urn:d so expressions can name the document's elements; in these cases Filter is
  // subtract, intersect or union.
  return "<f:XPath xmlns:f=\"" + kFilter + "\" xmlns:d=\"urn:d\" Filter=\"" + operation + "\">" + expression + "</f:XPath>";
}

const std::string kEnveloped = transform(kDsig + "enveloped-signature");
const std::string kDocumentStart = "<doc xmlns=\"urn:d\" xmlns:ds=\"" + kDsig + "\">";
// Taken out of the document, a keeps the namespace declarations in scope at its place, so both are
// written on it.
const std::string kA = "<a xmlns=\"urn:d\" xmlns:ds=\"" + kDsig + "\" Id=\"a1\">A<b>B</b></a>";
const std::string kRest = "<c>C</c><e Id=\"e\">SGVs\nbG8=</e>";

struct Processing {
  const char* name;
  std::string reference;
  std::string octets;
};

// Prints a case by its name in gtest's failure output instead of its long strings.
void PrintTo(const Processing& p, std::ostream* os) { *os << p.name; }

class Processings : public testing::TestWithParam<Processing> {};

struct Parsed {
  // document is declared before ids, so it is parsed before the index is built from it.
  // XML_PARSE_NONET stops the parser from fetching anything over the network.
  explicit Parsed(const std::string& text)
      : document(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET)), ids(document.get()) {}
  // Relies on the layout documentWith builds: Signature is the root's last child, SignedInfo is
  // its first child, and the Reference is SignedInfo's first child.
  const xmlNode* signature() const { return xmlDocGetRootElement(document.get())->last; }
  const xmlNode* firstReference() const { return signature()->children->children; }
  XmlDocPtr document;
  ElementIndex ids;
};

// An empty UrlMap leaves every external URI unmapped.
std::string octetsOf(const Parsed& parsed, const UrlMap& urls = {}) {
  TextSink sink;
  writeReferenceOctets({parsed.document.get(), parsed.signature(), parsed.ids, urls}, parsed.firstReference(), sink);
  return sink.text;
}

// A document that fails to parse stops the case before processing.
TEST_P(Processings, GiveTheOctetsXmlSignatureDefines) {
  const Parsed parsed(documentWith(GetParam().reference));
  ASSERT_TRUE(parsed.document);
  EXPECT_EQ(octetsOf(parsed), GetParam().octets);
}

// The enveloped case gives the whole document without the Signature and the comment. Intersecting
// //d:a and then subtracting //d:b leaves a without b. Subtracting //d:a and then uniting //d:b
// puts back b alone. Exclusive canonicalization keeps only urn:d, which a uses. Base64 decoding
// skips the newline in e's text.
INSTANTIATE_TEST_SUITE_P(
    Table, Processings,
    testing::Values(
        Processing{"WholeDocumentEnveloped", reference("", kEnveloped), kDocumentStart + "<a Id=\"a1\">A<b>B</b></a>" + kRest + "</doc>"},
        Processing{"ElementById", reference("#a1"), kA},
        Processing{"XPointerById", reference("#xpointer(id('a1'))"), kA},
        Processing{"FilterSubtractSignatures", reference("", filter(xpath("subtract", "//ds:Signature"))),
                   kDocumentStart + "<a Id=\"a1\">A<b>B</b></a>" + kRest + "</doc>"},
        Processing{"FilterIntersect", reference("", filter(xpath("intersect", "//d:a"))), kA},
        Processing{"FilterStepsInOrder", reference("", filter(xpath("intersect", "//d:a") + xpath("subtract", "//d:b"))),
                   "<a xmlns=\"urn:d\" xmlns:ds=\"" + kDsig + "\" Id=\"a1\">A</a>"},
        Processing{"FilterUnionAfterSubtract",
                   reference("", kEnveloped + filter(xpath("subtract", "//d:a") + xpath("union", "//d:b"))),
                   kDocumentStart + "<b>B</b>" + kRest + "</doc>"},
        Processing{"ExclusiveCanonicalization", reference("#a1", transform("http://www.w3.org/2001/10/xml-exc-c14n#")),
                   "<a xmlns=\"urn:d\" Id=\"a1\">A<b>B</b></a>"},
        Processing{"Base64OfTheElementsText", reference("#e", transform(kDsig + "base64")), "Hello"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refusal {
  const char* name;
  std::string document;
  ProblemKind kind;
  const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refusals : public testing::TestWithParam<Refusal> {};

// Returning normally is a failure; the problem's kind must match, and its message must contain the
// expected words.
TEST_P(Refusals, NameTheReferenceAndWhy) {
  const Parsed parsed(GetParam().document);
  ASSERT_TRUE(parsed.document);
  try {
    octetsOf(parsed);
    ADD_FAILURE() << "followed";
  } catch (const ValidationProblem& problem) {
    EXPECT_EQ(problem.kind(), GetParam().kind);
    EXPECT_NE(std::string(problem.what()).find(GetParam().message), std::string::npos) << problem.what();
  }
}

// Cases: an Id that no element has or two elements have, an external URI with no map, an unknown
// algorithm, an XPath that gives a number or uses an unbound prefix, an XPointer other than id(),
// and enveloped applied after base64 has turned the data into octets.
INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    testing::Values(
        Refusal{"NoSuchId", documentWith(reference("#missing")), ProblemKind::Format, "which no element has"},
        Refusal{"IdGivenTwice", "<doc xmlns:ds=\"" + kDsig + "\"><a Id=\"x\"/><b Id=\"x\"/><ds:Signature><ds:SignedInfo>" +
                                    reference("#x") + "</ds:SignedInfo></ds:Signature></doc>",
                ProblemKind::Format, "which more than one element has"},
        Refusal{"ExternalWithoutMap", documentWith(reference("http://example.com/x")), ProblemKind::Unresolvable, "--url-map"},
        Refusal{"UnknownTransform", documentWith(reference("", transform("urn:unknown"))), ProblemKind::Format, "urn:unknown"},
        Refusal{"XPathThatIsNoNodeSet", documentWith(reference("", filter(xpath("subtract", "count(//*)")))), ProblemKind::Format,
                "does not give a node set"},
        Refusal{"XPathOfUnboundPrefix", documentWith(reference("", filter(xpath("subtract", "//q:x")))), ProblemKind::Format,
                "does not give a node set"},
        Refusal{"OtherXPointer", documentWith(reference("#xpointer(//a)")), ProblemKind::Format, "XPointer"},
        Refusal{"EnvelopedOverOctets", documentWith(reference("#e", transform(kDsig + "base64") + kEnveloped)),
                ProblemKind::Format, "to octets"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExternalReference, ReadsTheMappedFile) {
  // The file is written under the test's temporary directory and the map sends the reference's URI
  // to it. Its bytes come back unchanged as the octets.
  const std::string path = testing::TempDir() + "mapped.txt";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("umowa", file);
  std::fclose(file);
  const Parsed parsed(documentWith(reference("http://example.com/umowa.txt")));
  EXPECT_EQ(octetsOf(parsed, {{"http://example.com/umowa.txt", path}}), "umowa");
}

}  // namespace
