// Where the signed document goes. Its canonical text arrives whole, in pieces; it becomes hex
// text either at once, in memory of whoever hands it on (the browser's, for the plugin), or
// later, as it is sent (the host's frames).
#pragma once

#include <cstddef>
#include <string>

#include "engine/chunked_text.h"

class SignedDocumentOutput {
 public:
  virtual ~SignedDocumentOutput() = default;
  // Takes the signed document's canonical text; false when there is no memory for it.
  virtual bool take(ChunkedText& canonical) = 0;
  // The template's hex text before `characters` has been read and is not looked at again: a
  // caller that owns it may give back the memory behind the reader while the rest is read.
  virtual void templateReadUpTo(std::size_t characters) { static_cast<void>(characters); }
  // The template's hex text has been read whole and is not looked at again: a caller that
  // owns it may let it go before the signed document is made.
  virtual void templateRead() {}
};

// Writes the text as hex into room reserved once its length is known, so the text is written
// exactly once; each piece of the canonical text goes as soon as it is written.
class ReservedHexOutput : public SignedDocumentOutput {
 public:
  bool take(ChunkedText& canonical) override;
  // Room for `digits` characters; null when there is no memory for them.
  virtual char* reserve(std::size_t digits) = 0;
};

// Into a text, after whatever it already holds (an answer's prefix, say).
class StringHexOutput : public ReservedHexOutput {
 public:
  explicit StringHexOutput(std::string& text) : text(text), start(text.size()) {}
  char* reserve(std::size_t digits) override {
    text.resize(start + digits);
    return text.data() + start;
  }

 private:
  std::string& text;
  std::size_t start;
};
