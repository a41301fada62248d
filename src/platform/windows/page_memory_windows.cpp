#include "platform/page_memory.h"

#include <new>

#include "platform/cryptoapi.h"

PageMemory::PageMemory(std::size_t bytes) : block(nullptr), bytes(bytes) {
  block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
}

void PageMemory::release() {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
  block = nullptr;
}
