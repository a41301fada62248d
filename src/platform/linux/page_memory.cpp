/*
 * Maps anonymous read-write memory, either through the huge-page mapping or as plain pages, and
 * throws bad_alloc when the mapping fails. release unmaps the block once; discard drops the
 * contents of pages so the kernel can reclaim them.
 */
#include "platform/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

#include "platform/linux/huge_page_mapping.h"

PageMemory::PageMemory(std::size_t bytes, Pages pages) : block(nullptr), bytes(bytes) {
  if (pages == Pages::Large) {
    block = hugePages::map(bytes);
  } else {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    block = mapped == MAP_FAILED ? nullptr : mapped;
  }
  // A failed mapping never yields an object with a null block.
  if (block == nullptr) throw std::bad_alloc();
}

void PageMemory::release() {
  if (block != nullptr) munmap(block, bytes);
  block = nullptr;
}

// The size comes from the running system rather than a constant.
std::size_t pageRelease::pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

void pageRelease::discard(void* pages, std::size_t bytes) { madvise(pages, bytes, MADV_DONTNEED); }
