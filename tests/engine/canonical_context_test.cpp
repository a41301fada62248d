// Canonicalising SignedInfo and SignedProperties where they stand in the document, as
// verifiers do, and finding SignedInfo without walking the whole document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/canonical_xml.h"
#include "engine/libxml_call_scope.h"
#include "engine/template_parser.h"
#include "engine/xpath_selection.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(OVREL_SOURCE_DIR) / "samples" / "templates";
constexpr char kSubtreeSelection[] = "(//. | //@* | //namespace::*)[ancestor-or-self::ds:SignedInfo]";

std::string readSample(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> samples() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kSamples)) {
    if (entry.path().extension() == ".xml") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string canonicalOfStandaloneCopy(const xmlNode* element) {
  XmlDocPtr copy = standaloneCopy(element);
  std::string text;
  EXPECT_TRUE(canonicalDocument(copy.get(), text));
  return text;
}

TEST(CanonicalContext, SameTextAsAStandaloneCopyWhenEveryNamespaceInScopeIsUsed) {
  const LibxmlCallScope scope;
  int compared = 0;
  for (const fs::path& file : samples()) {
    const std::string text = readSample(file);
    XmlDocPtr document = parseTemplate(text.data(), text.size());
    ASSERT_NE(document, nullptr) << file;
    XPathContextPtr context = newSignatureXPathContext(document.get());
    xmlNode* signedInfo = firstSelected(context.get(), "//ds:SignedInfo");
    std::string inContext;
    ASSERT_TRUE(canonicalSubtree(document.get(), signedInfo, inContext));
    if (file.filename() == "extra-namespace.xml") {
      // In place, the unused xmlns:xsi and xml:lang of Signature belong to SignedInfo's text.
      EXPECT_NE(inContext, canonicalOfStandaloneCopy(signedInfo));
      EXPECT_NE(inContext.find("xmlns:xsi="), std::string::npos);
      EXPECT_NE(inContext.find("xml:lang=\"pl\""), std::string::npos);
    } else if (file.filename() == "enveloped-in-document.xml") {
      // So does the default namespace of the document around the Signature.
      EXPECT_NE(inContext, canonicalOfStandaloneCopy(signedInfo));
      EXPECT_NE(inContext.find("xmlns=\"urn:example:wniosek\""), std::string::npos);
    } else {
      EXPECT_EQ(inContext, canonicalOfStandaloneCopy(signedInfo)) << file;
      ++compared;
    }
  }
  EXPECT_GE(compared, 8);
}

TEST(CanonicalContext, FirstSignedInfoIsTheFirstNodeOfTheSubtreeSelection) {
  const LibxmlCallScope scope;
  std::vector<std::string> documents;
  for (const fs::path& file : samples()) documents.push_back(readSample(file));
  documents.push_back(
      "<r xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><x a=\"1\"/><ds:Object><ds:SignedInfo Id=\"inner\">"
      "<ds:SignedInfo/></ds:SignedInfo></ds:Object><ds:SignedInfo Id=\"second\"/></r>");
  documents.push_back("<r xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><x/></r>");
  for (const std::string& text : documents) {
    XmlDocPtr document = parseTemplate(text.data(), text.size());
    ASSERT_NE(document, nullptr);
    XPathContextPtr context = newSignatureXPathContext(document.get());
    EXPECT_EQ(firstSelected(context.get(), "//ds:SignedInfo"), firstSelected(context.get(), kSubtreeSelection));
  }
}

}  // namespace
