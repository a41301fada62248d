/*
 * Appends text across fixed chunks, opening one whenever the last is full; with expectedBytes of 5
 * MiB the first two chunks take large pages, later ones small.
 */
#include "engine/chunked_text.h"

#include <algorithm>
#include <cstring>

void ChunkedText::write(std::string_view piece) {
  while (!piece.empty()) {
    const std::size_t used = length % kChunkBytes;
    if (used == 0) {
      chunks.emplace_back(kChunkBytes, chunks.size() < largeChunks ? PageMemory::Pages::Large : PageMemory::Pages::Small);
    }
    const std::size_t count = std::min(piece.size(), kChunkBytes - used);
    std::memcpy(chunks.back().data() + used, piece.data(), count);
    length += count;
    piece.remove_prefix(count);
  }
}
