// Where the signed document's hex text goes: memory of whoever hands it on (the browser's,
// for the plugin), reserved once its length is known, so the text is written exactly once.
#pragma once

#include <cstddef>
#include <string>

class HexOutput {
 public:
  virtual ~HexOutput() = default;
  // Room for `digits` characters; null when there is no memory for them.
  virtual char* reserve(std::size_t digits) = 0;
  // The template's hex text has been read whole and is not looked at again: a caller that
  // owns it may let it go before the signed document is made.
  virtual void templateRead() {}
};

// Into a text, after whatever it already holds (an answer's prefix, say).
class StringHexOutput : public HexOutput {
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
