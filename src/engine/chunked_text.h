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
  // A huge page, where the system has them.
  static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;

  // The chunks that text of `expectedBytes` would fill take large pages; the rest, a small
  // text's or the last partly filled one, take no more memory than is written in them.
  ChunkedText() = default;
  explicit ChunkedText(std::size_t expectedBytes) : largeChunks(expectedBytes / kChunkBytes) {}
  ChunkedText(ChunkedText&& other) noexcept
      : chunks(std::move(other.chunks)), length(std::exchange(other.length, 0)), largeChunks(other.largeChunks) {}
  ChunkedText& operator=(ChunkedText&& other) noexcept {
    chunks = std::move(other.chunks);
    length = std::exchange(other.length, 0);
    largeChunks = other.largeChunks;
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
  std::vector<PageMemory> chunks;
  std::size_t length = 0;
  std::size_t largeChunks = 0;
};
