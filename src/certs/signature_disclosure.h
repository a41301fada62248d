// What a signature about to be made covers, for the windows that ask the user's consent to it:
// a user may sign only what they could see.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The start of a document's text, and whether that is all of it.
struct DisclosedText {
  std::string text;
  bool whole = true;
};

struct SignatureDisclosure {
  std::string rootElement;                  // the document element's name, as written
  std::size_t documentBytes = 0;            // the document's size as the page sent it
  std::vector<std::string> dataReferences;  // each data reference: what it names, and its MIME type
  // The document as it is signed, at most `limit` bytes of it, not cut inside a character.
  std::function<DisclosedText(std::size_t limit)> text;
};
