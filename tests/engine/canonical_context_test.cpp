// The engine's canonical writer beside libxml2's canonicalization over the same trees: whole
// documents in Canonical XML 1.0, and subtrees where they stand (the node set of an element
// with its attributes, namespace nodes and descendants) in Canonical XML 1.0 and 1.1 and
// exclusive canonicalization with and without a prefix list, each with and without comments.
#include <gtest/gtest.h>
#include <libxml/c14n.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/canonical_xml.h"
#include "engine/chunked_text.h"
#include "engine/libxml_call_scope.h"
#include "engine/template_parser.h"
#include "subtree_node_set.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(OVREL_SOURCE_DIR) / "samples" / "templates";

std::vector<std::string> documents() {
  std::vector<std::string> texts = {
      "<a xmlns=\"urn:a\"><b xmlns=\"\"><c/></b><d xmlns=\"urn:a\"/></a>",
      "<a xmlns:p=\"urn:p\"><p:b xmlns:p=\"urn:p\"><p:c xmlns:p=\"urn:q\"/></p:b></a>",
      "<a xmlns:z=\"urn:a\" xmlns:b=\"urn:b\" z:x=\"1\" b:y=\"2\" c=\"3\" a=\"4\"><e b:a=\"1\" z:a=\"2\"/></a>",
      "<a t=\"&#9;&#10;&#13;&quot;&lt;&amp;>'\">x &amp; &lt; &gt; &#13; \" '</a>",
      "<?pi before?><!--c1--><a><?pi  inside ?><!-- c2 --><![CDATA[<&>]]></a><!--c3--><?pi?>",
      "<a xml:lang=\"pl\" xml:space=\"preserve\"><b xml:lang=\"en\"><c xmlns:x=\"urn:x\">t</c></b></a>",
      "<!DOCTYPE a [<!ATTLIST e d CDATA \"default\" n NMTOKENS #IMPLIED>]><a><e n=\"  x   y \"/></a>",
      "<a>Zażółć gęślą jaźń \xF0\x9F\x98\x80</a>",
      "<a xml:base=\"http://example.com/a/b/\" xml:id=\"top\"><b xml:base=\"../c/\"><c xml:base=\"d.xml\"/>"
      "<e xml:lang=\"pl\"/></b><f xml:base=\"..\"><g/></f></a>",
      "<a xmlns=\"urn:d\" xmlns:p=\"urn:p\" xmlns:z=\"urn:z\" xmlns:u=\"urn:unused\"><b><p:c z:x=\"1\">"
      "<d xmlns=\"\"><p:e xmlns:p=\"urn:p2\"/></d></p:c></b><z:f xmlns=\"\"/></a>",
      "<r xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:Object><ds:SignedInfo Id=\"inner\"><ds:SignedInfo/>"
      "</ds:SignedInfo></ds:Object><ds:SignedInfo Id=\"second\"/></r>",
  };
  // Text longer than the writer's buffer, with escapes inside and at its ends.
  std::string longText = "&amp;";
  for (int i = 0; i < 5; ++i) longText += std::string(100000, static_cast<char>('a' + i)) + "&lt;&#13;";
  texts.push_back("<a><b>" + longText + "</b><c>short</c>" + longText + "</a>");
  for (const auto& entry : fs::directory_iterator(kSamples)) {
    if (entry.path().extension() != ".xml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return texts;
}

// A form of ours and how libxml2 names the same.
struct Form {
  Canonicalization ours;
  int libxmlMode;
  std::vector<const char*> libxmlPrefixes;
};

const std::vector<Form>& forms() {
  static const std::vector<Form> all = {
      {{CanonicalForm::Inclusive, Comments::Without, {}}, XML_C14N_1_0, {}},
      {{CanonicalForm::Inclusive11, Comments::Without, {}}, XML_C14N_1_1, {}},
      {{CanonicalForm::Exclusive, Comments::Without, {}}, XML_C14N_EXCLUSIVE_1_0, {}},
      {{CanonicalForm::Exclusive, Comments::Without, {"p", "z", ""}}, XML_C14N_EXCLUSIVE_1_0, {"p", "z", "#default"}},
  };
  return all;
}

std::string libxmlCanonical(xmlDoc* document, xmlC14NIsVisibleCallback visible, void* apex, const Form& form,
                            Comments comments) {
  std::vector<xmlChar*> prefixes;
  for (const char* prefix : form.libxmlPrefixes) prefixes.push_back(BAD_CAST prefix);
  prefixes.push_back(nullptr);
  std::string result = "(failed)";
  xmlOutputBufferPtr output = xmlAllocOutputBuffer(nullptr);
  if (xmlC14NExecute(document, visible, apex, form.libxmlMode, prefixes.data(), comments == Comments::With, output) >=
      0) {
    result.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(output)), xmlOutputBufferGetSize(output));
  }
  xmlOutputBufferClose(output);
  return result;
}

void everyElement(xmlNode* node, std::vector<xmlNode*>& elements) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    elements.push_back(node);
    everyElement(node->children, elements);
  }
}

TEST(CanonicalXml, SameTextAsLibxml2) {
  const LibxmlCallScope scope;
  int subtrees = 0;
  for (const std::string& text : documents()) {
    XmlDocPtr document;
    ASSERT_EQ(parseTemplate(text, document), 0) << text;
    std::string ours;
    ASSERT_TRUE(canonicalDocument(document.get(), ours));
    EXPECT_EQ(ours, libxmlCanonical(document.get(), nullptr, nullptr, forms().front(), Comments::Without)) << text;
    std::vector<xmlNode*> elements;
    everyElement(document->children, elements);
    for (const Form& form : forms()) {
      for (const Comments comments : {Comments::Without, Comments::With}) {
        Canonicalization method = form.ours;
        method.comments = comments;
        for (xmlNode* element : elements) {
          ASSERT_TRUE(canonicalSubtree(element, ours, method));
          EXPECT_EQ(ours, libxmlCanonical(document.get(), visibleInSubtree, element, form, comments))
              << text << " at " << element->name << " in form " << form.libxmlMode << " with "
              << form.libxmlPrefixes.size() << " prefixes";
          ++subtrees;
        }
      }
    }
  }
  EXPECT_GT(subtrees, 100);
}

TEST(CanonicalXml, RefusesWhatHasNoCanonicalForm) {
  const LibxmlCallScope scope;
  XmlDocPtr relative;
  ASSERT_EQ(parseTemplate("<a xmlns=\"relative/uri\"/>", relative), 0);
  std::string text;
  EXPECT_FALSE(canonicalDocument(relative.get(), text));

  // An element put into no namespace under a default namespace would be read back in it.
  XmlDocPtr unbound;
  ASSERT_EQ(parseTemplate("<a xmlns=\"urn:a\"/>", unbound), 0);
  xmlAddChild(xmlDocGetRootElement(unbound.get()), xmlNewNode(nullptr, BAD_CAST "b"));
  EXPECT_FALSE(canonicalDocument(unbound.get(), text));

  // Verifiers of Canonical XML 1.1 disagree on an empty xml:base, on the apex or below it.
  XmlDocPtr emptyBase;
  ASSERT_EQ(parseTemplate("<a><b xml:base=\"\"/></a>", emptyBase), 0);
  xmlNode* top = xmlDocGetRootElement(emptyBase.get());
  const Canonicalization form11{CanonicalForm::Inclusive11, Comments::Without, {}};
  EXPECT_FALSE(canonicalSubtree(top, text, form11));
  EXPECT_FALSE(canonicalSubtree(xmlFirstElementChild(top), text, form11));
  EXPECT_TRUE(canonicalSubtree(top, text));
}

}  // namespace

namespace {

// Pieces that end exactly at, just before and just past the chunk boundaries, in a text
// expected small, one expected as long as some of its chunks (large pages for those) and one
// expected longer than it turns out.
TEST(ChunkedText, GivesBackWhatWasWrittenInOrderWhateverThePieces) {
  constexpr std::size_t kChunk = ChunkedText::kChunkBytes;
  for (const std::size_t expectedBytes : {std::size_t{0}, 2 * kChunk + 5, 9 * kChunk}) {
    std::string expected;
    ChunkedText text(expectedBytes);
    for (const std::size_t length : {kChunk, std::size_t{1}, kChunk - 1, std::size_t{3}, 3 * kChunk, std::size_t{0},
                                     std::size_t{7}}) {
      const std::string piece(length, static_cast<char>('a' + expected.size() % 26));
      text.write(piece);
      expected += piece;
    }
    ASSERT_EQ(text.size(), expected.size());
    std::string drained;
    text.drain([&drained](std::string_view piece) { drained += piece; });
    EXPECT_EQ(drained, expected);
    EXPECT_EQ(text.size(), 0u);
  }
}

}  // namespace
