#include "platform/page_memory.h"

#include <new>
#include <utility>

#include "platform/cryptoapi.h"

PageMemory::PageMemory(std::size_t bytes) : block(nullptr), bytes(bytes) {
  block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
  if (this != &other) {
    release();
    block = std::exchange(other.block, nullptr);
    bytes = other.bytes;
  }
  return *this;
}

void PageMemory::release() {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
  block = nullptr;
}
