#include "platform/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

PageMemory::PageMemory(std::size_t bytes) : block(nullptr), bytes(bytes) {
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  block = mapped;
}

void PageMemory::release() {
  if (block != nullptr) munmap(block, bytes);
  block = nullptr;
}

std::size_t pageRelease::pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

void pageRelease::discard(void* pages, std::size_t bytes) { madvise(pages, bytes, MADV_DONTNEED); }
