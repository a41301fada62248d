// A look at a template's markup before the parser reads it, for what would make the parser
// itself slow: the number of attributes on one start tag (libxml2 checks them for duplicates
// in quadratic time).
#pragma once

#include <cstddef>
#include <string_view>

// Counts attributes (namespace declarations included) per start tag of UTF-8 text fed in
// pieces of any size, in order. Comments, CDATA sections, processing instructions and the
// document type declaration (with the comments, processing instructions and quoted texts in
// it) are passed over; text that is not well-formed may be miscounted, and the parser
// refuses it anyway.
class MarkupScanner {
 public:
  void feed(std::string_view piece);
  std::size_t mostAttributes() const { return most; }

 private:
  enum class State {
    Text,
    Open,             // after '<'
    OpenBang,         // after "<!"
    OpenBangDash,     // after "<!-"
    CdataOpening,     // inside "<![CDATA[", `matched` characters of "[CDATA[" seen
    Comment,          // until "-->", `matched` dashes seen
    Cdata,            // until "]]>", `matched` brackets seen
    Instruction,      // until "?>", `matched` = 1 after '?'
    EndTag,           // until '>'
    StartTag,         // until '>' outside quotes, counting '='
    Doctype,          // until '>' outside quotes and the internal subset
    DoctypeOpen,      // after '<' in the doctype
    DoctypeOpenBang,  // after "<!" in the doctype
    DoctypeOpenBangDash,
    DoctypeComment,      // until "-->", then back in the doctype
    DoctypeInstruction,  // until "?>", then back in the doctype
  };

  void step(char c);
  void startTag(char c);
  void doctype(char c);
  void endComment(char c, State after);
  void endInstruction(char c, State after);
  // Characters taken as the start of a construct that turned out to be none: doctype content.
  void doctypeAgain(std::string_view taken, char c);

  State state = State::Text;
  char quote = 0;  // the open quote in a start tag or the doctype
  bool inSubset = false;
  std::size_t matched = 0;
  std::size_t attributes = 0;
  std::size_t most = 0;
};

// The largest number of attributes on one start tag of `text`.
std::size_t mostAttributesOnOneTag(std::string_view text);
