/*
 * Runs a character state machine over text given in pieces of any size, carrying its state across
 * piece boundaries. It records the most '=' signs seen outside quotes in one start tag. feed skips
 * plain text straight to the next '<', and step dispatches on the state. Helpers handle start
 * tags, the doctype, and the ends of comments and instructions. The quote, matched and subset
 * fields are shared between states and reset on entering the states that use them.
 */
#include "engine/markup_scan.h"

#include <algorithm>

namespace {
constexpr std::string_view kCdataOpening = "[CDATA[";
}

void MarkupScanner::feed(std::string_view piece) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (state == State::Text) {  // most of a document: straight to the next markup
      // The '<' found is left for step, which moves Text to Open; without a '<' the rest of the
      // piece is text.
      i = piece.find('<', i);
      if (i == std::string_view::npos) return;
    }
    step(piece[i]);
  }
}

void MarkupScanner::step(char c) {
  switch (state) {
    case State::Text:
      if (c == '<') state = State::Open;
      break;
    case State::Open:
      matched = 0;
      if (c == '?') {
        state = State::Instruction;
      } else if (c == '/') {
        state = State::EndTag;
      } else if (c == '!') {
        state = State::OpenBang;
      } else {
        state = State::StartTag;
        quote = 0;
        attributes = 0;
        // The tag name's first character is passed on too, so "<>" ends the tag at once.
        startTag(c);
      }
      break;
    case State::OpenBang:
      if (c == '-') {
        state = State::OpenBangDash;
      } else if (c == kCdataOpening[0]) {
        state = State::CdataOpening;
        matched = 1;
      } else {
        // Any other "<!" construct, such as "<!DOCTYPE", is taken as the doctype, with this
        // character as its first content.
        doctypeAgain({}, c);
      }
      break;
    case State::OpenBangDash:
      if (c == '-') {
        state = State::Comment;
      } else {
        doctypeAgain("-", c);
      }
      break;
    case State::CdataOpening:
      if (c != kCdataOpening[matched]) {
        // A partial match such as "<![CD" followed by 'X' replays "[CD" and 'X' as doctype
        // content, so the '[' opens a subset.
        doctypeAgain(kCdataOpening.substr(0, matched), c);
      } else if (++matched == kCdataOpening.size()) {
        state = State::Cdata;
        matched = 0;
      }
      break;
    case State::Comment:
      endComment(c, State::Text);
      break;
    case State::Cdata:
      if (c == ']') {
        ++matched;
      } else {
        // Ends on '>' after two or more ']', so "]]]>" also closes the section.
        if (c == '>' && matched >= 2) state = State::Text;
        matched = 0;
      }
      break;
    case State::Instruction:
      endInstruction(c, State::Text);
      break;
    case State::EndTag:
      if (c == '>') state = State::Text;
      break;
    case State::StartTag:
      startTag(c);
      break;
    case State::Doctype:
      doctype(c);
      break;
    case State::DoctypeOpen:
      if (c == '!') {
        state = State::DoctypeOpenBang;
      } else if (c == '?') {
        state = State::DoctypeInstruction;
        matched = 0;
      } else {
        state = State::Doctype;
        doctype(c);
      }
      break;
    case State::DoctypeOpenBang:
      state = c == '-' ? State::DoctypeOpenBangDash : State::Doctype;
      if (state == State::Doctype) doctype(c);
      break;
    case State::DoctypeOpenBangDash:
      state = c == '-' ? State::DoctypeComment : State::Doctype;
      // Dashes of the comment's closing "-->" are counted from zero.
      matched = 0;
      if (state == State::Doctype) doctype(c);
      break;
    case State::DoctypeComment:
      endComment(c, State::Doctype);
      break;
    case State::DoctypeInstruction:
      endInstruction(c, State::Doctype);
      break;
  }
}

// Each attribute has one '=' outside the quoted values.
void MarkupScanner::startTag(char c) {
  if (quote != 0) {
    if (c == quote) quote = 0;
  } else if (c == '"' || c == '\'') {
    quote = c;
  } else if (c == '=') {
    // Each '=' outside quotes is one attribute: for <a x="1" y='='> the count is 2.
    most = std::max(most, ++attributes);
  } else if (c == '>') {
    state = State::Text;
  }
}

// The internal subset may hold quoted '>' and comments.
void MarkupScanner::doctype(char c) {
  if (quote != 0) {
    if (c == quote) quote = 0;
  } else if (c == '"' || c == '\'') {
    quote = c;
  } else if (c == '<') {
    // A '<' inside the doctype may open a comment or instruction, whose '>' must not end the
    // doctype.
    state = State::DoctypeOpen;
  } else if (c == '[') {
    inSubset = true;
  } else if (c == ']') {
    inSubset = false;
  } else if (c == '>' && !inSubset) {
    state = State::Text;
  }
}

void MarkupScanner::endComment(char c, State after) {
  if (c == '-') {
    ++matched;
    return;
  }
  if (c == '>' && matched >= 2) state = after;
  matched = 0;
}

void MarkupScanner::endInstruction(char c, State after) {
  if (c == '>' && matched == 1) state = after;
  matched = c == '?' ? 1 : 0;
}

void MarkupScanner::doctypeAgain(std::string_view taken, char c) {
  state = State::Doctype;
  quote = 0;
  inSubset = false;
  for (const char earlier : taken) doctype(earlier);
  doctype(c);
}

std::size_t mostAttributesOnOneTag(std::string_view text) {
  MarkupScanner scanner;
  scanner.feed(text);
  return scanner.mostAttributes();
}
