#include "platform/page_memory.h"

#include <utility>

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
  if (this != &other) {
    release();
    block = std::exchange(other.block, nullptr);
    bytes = other.bytes;
  }
  return *this;
}
