// Canonical text kept in fixed-size pieces: it grows without the copy (and the twice-the-size
// moment) of a growing string, and each piece can be let go once it has been passed on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/canonical_xml.h"

class ChunkedText : public CanonicalSink {
 public:
  void write(std::string_view piece) override;
  std::size_t size() const { return length; }

  // Hands every piece to `consume` in order, releasing each after it.
  template <class Consumer>
  void drain(Consumer consume) {
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      consume(std::string_view(chunks[i].get(), std::min(kChunkBytes, length - i * kChunkBytes)));
      chunks[i].reset();
    }
    chunks.clear();
    length = 0;
  }

 private:
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> chunks;
  std::size_t length = 0;
};
