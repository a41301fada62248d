// Canonical text kept in fixed-size pieces: it grows without the copy (and the twice-the-size
// moment) of a growing string, and each piece goes back to the system once it has been
// passed on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/canonical_xml.h"
#include "platform/page_memory.h"

class ChunkedText : public CanonicalSink {
 public:
  ChunkedText() = default;
  ChunkedText(ChunkedText&& other) noexcept
      : chunks(std::move(other.chunks)), length(std::exchange(other.length, 0)) {}
  ChunkedText& operator=(ChunkedText&& other) noexcept {
    chunks = std::move(other.chunks);
    length = std::exchange(other.length, 0);
    return *this;
  }

  void write(std::string_view piece) override;
  std::size_t size() const { return length; }

  // Hands every piece to `consume` in order, releasing each after it.
  template <class Consumer>
  void drain(Consumer consume) {
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      consume(std::string_view(chunks[i].data(), std::min(kChunkBytes, length - i * kChunkBytes)));
      chunks[i].release();
    }
    chunks.clear();
    length = 0;
  }

 private:
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
  std::vector<PageMemory> chunks;
  std::size_t length = 0;
};
