// The markup scan fed in pieces, as the parser's input arrives, against a plain reading of
// the whole text (the engine's former scan) on random markup.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "engine/markup_scan.h"

namespace {

// The whole-text scan, kept here as the reference.

constexpr std::size_t kEnd = std::string_view::npos;

// The position just after `terminator`, searched from `from`; the end when it is missing.
std::size_t after(std::string_view text, std::size_t from, std::string_view terminator) {
  const std::size_t found = text.find(terminator, from);
  // A missing terminator yields text.size(), which ends every caller's loop.
  return found == kEnd ? text.size() : found + terminator.size();
}

bool startsAt(std::string_view text, std::size_t position, std::string_view prefix) {
  return text.compare(position, prefix.size(), prefix) == 0;
}

// Past a document type declaration: its internal subset may hold quoted '>' and comments.
std::size_t afterDoctype(std::string_view text, std::size_t position) {
  // A '>' between '[' and ']' belongs to the internal subset and does not end the declaration.
  bool inSubset = false;
  for (std::size_t i = position; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // Quoted text is skipped whole, and an unclosed quote runs to the end of the text.
      i = text.find(c, i + 1);
      if (i == kEnd) return text.size();
    } else if (startsAt(text, i, "<!--")) {
      // One less than the position after "-->", so the loop's ++i lands just past it; the same
      // holds for "?>" below.
      i = after(text, i + 4, "-->") - 1;
    } else if (startsAt(text, i, "<?")) {
      i = after(text, i + 2, "?>") - 1;
    } else if (c == '[') {
      inSubset = true;
    } else if (c == ']') {
      inSubset = false;
    } else if (c == '>' && !inSubset) {
      return i + 1;
    }
  }
  return text.size();
}

// Past a start tag, counting its attributes: each has one '=' outside the quoted values.
std::size_t afterStartTag(std::string_view text, std::size_t position, std::size_t& attributes) {
  // Counts '=' outside quotes. For <a b='1' c="="/>, the quoted '=' is skipped and the result is
  // 2.
  attributes = 0;
  for (std::size_t i = position; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = text.find(c, i + 1);
      if (i == kEnd) return text.size();
    } else if (c == '=') {
      ++attributes;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return text.size();
}

std::size_t wholeTextCount(std::string_view text) {
  std::size_t most = 0;
  // The search resumes at i, which each branch has moved past the markup just skipped.
  for (std::size_t i = text.find('<'); i != kEnd && i < text.size(); i = text.find('<', i)) {
    if (startsAt(text, i, "<!--")) {
      i = after(text, i + 4, "-->");
    } else if (startsAt(text, i, "<![CDATA[")) {
      i = after(text, i + 9, "]]>");
    } else if (startsAt(text, i, "<?")) {
      i = after(text, i + 2, "?>");
    } else if (startsAt(text, i, "<!")) {
      // Any "<!" other than a comment or CDATA is read as a declaration such as DOCTYPE.
      i = afterDoctype(text, i + 2);
    } else if (startsAt(text, i, "</")) {
      // End tags are skipped to their '>', so '=' inside them is never counted; "</a b='1'>" gives
      // 0.
      i = after(text, i + 2, ">");
    } else {
      std::size_t attributes = 0;
      // i + 1 steps over the '<' so the tag's own characters are scanned.
      i = afterStartTag(text, i + 1, attributes);
      most = std::max(most, attributes);
    }
  }
  return most;
}

// From 0 to 39 pieces, mixing openers and terminators so that unclosed and overlapping constructs
// occur.
std::string randomMarkup(std::mt19937& random) {
  static const std::string_view kPieces[] = {"<", ">", "a", " ", "=", "\"", "'", "!", "-", "?", "/", "[",
                                             "]", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "<!DOCTYPE a ["};
  std::string text;
  const std::size_t count = random() % 40;
  for (std::size_t i = 0; i < count; ++i) text += kPieces[random() % std::size(kPieces)];
  return text;
}

TEST(MarkupScanner, PiecesOfAnySizeCountAsTheWholeText) {
  // A fixed seed makes any failing text reproducible, and the assertion prints that text.
  std::mt19937 random(20261212);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = randomMarkup(random);
    MarkupScanner scanner;
    for (std::size_t at = 0; at < text.size();) {
      // Chunks of 1 to 4 bytes split terminators such as "-->" across feed calls. The last chunk
      // may be shorter, since substr clips at the end.
      const std::size_t length = 1 + random() % 4;
      scanner.feed(std::string_view(text).substr(at, length));
      at += length;
    }
    ASSERT_EQ(scanner.mostAttributes(), wholeTextCount(text)) << text;
    // Checks the one-call mostAttributesOnOneTag against the reference as well as the fed scanner.
    ASSERT_EQ(mostAttributesOnOneTag(text), wholeTextCount(text)) << text;
  }
}

// Each case hides '=' inside a comment, CDATA section, processing instruction, declaration or end
// tag. In the DOCTYPE case, the quoted '>' and the '>' inside the comment do not end the
// declaration, so only the final tag counts.
TEST(MarkupScanner, CountsOnlyStartTagsOutsideOtherMarkup) {
  const struct {
    const char* text;
    std::size_t most;
  } kCases[] = {
      {"<a b='1' c=\"=\"/><d e='2'/>", 2},
      {"<!-- <a b='1' c='2'> --><a/>", 0},
      {"<![CDATA[<a b='1'>]]><a x='1'/>", 1},
      {"<?pi a='1' b='2'?><a/>", 0},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA '>'> <!-- > --> ]><a b='1'/>", 1},
      {"</a b='1'>", 0},
  };
  for (const auto& example : kCases) EXPECT_EQ(mostAttributesOnOneTag(example.text), example.most) << example.text;
}

}  // namespace
