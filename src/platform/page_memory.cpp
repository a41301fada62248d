/*
 * Moves PageMemory blocks, and gives the system the whole pages lying inside a caller's range.
 */
#include "platform/page_memory.h"

#include <cstdint>
#include <utility>

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
  if (this != &other) {
    release();
    block = std::exchange(other.block, nullptr);
    bytes = other.bytes;
  }
  return *this;
}

void releaseWholePages(char* begin, std::size_t bytes) {
  static const auto pageSize = static_cast<std::uintptr_t>(pageRelease::pageSize());
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  // With 4096-byte pages, a begin of 5000 and 10000 bytes: first rounds up to 8192 and end rounds
  // down to 12288, so one page goes; a range within one page discards nothing.
  const std::uintptr_t first = (start + pageSize - 1) / pageSize * pageSize;
  const std::uintptr_t end = (start + bytes) / pageSize * pageSize;
  if (end > first) pageRelease::discard(reinterpret_cast<void*>(first), end - first);
}
