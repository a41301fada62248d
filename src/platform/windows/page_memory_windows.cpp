#include "platform/page_memory.h"

#include <new>

#include "platform/cryptoapi.h"

// Windows gives large pages only to a process holding the privilege to lock memory.
PageMemory::PageMemory(std::size_t bytes, Pages) : block(nullptr), bytes(bytes) {
  block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
}

void PageMemory::release() {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
  block = nullptr;
}

std::size_t pageRelease::pageSize() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return system.dwPageSize;
}

// MEM_RESET tells the system the contents are not needed; unlocking pages that are not
// locked takes them out of the working set at once.
void pageRelease::discard(void* pages, std::size_t bytes) {
  if (VirtualAlloc(pages, bytes, MEM_RESET, PAGE_READWRITE) != nullptr) VirtualUnlock(pages, bytes);
}
