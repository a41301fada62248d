// The allocation functions of the host processes (the native messaging host, npapi-host):
// blocks of megabytes (a request's document, the signed answer) in large pages, every other
// block from malloc as before. A 100 MB block then costs some fifty page faults instead of
// twenty-five thousand. Only executables link this: a library loaded by a browser leaves the
// browser's allocator alone.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/linux/huge_page_mapping.h"

namespace {

constexpr std::size_t kHugePage = hugePages::kSize;
constexpr std::size_t kPage = 4096;

// The large blocks alive: few at a time, so a small table with no allocation of its own; it is
// never destroyed, so that blocks freed during the process's exit still find theirs.
constexpr std::size_t kLargeBlockSlots = 32;
struct LargeBlock {
  char* block;
  std::size_t size;
};
LargeBlock largeBlocks[kLargeBlockSlots];
std::mutex& largeBlocksLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void* allocateLarge(std::size_t wanted) {
  const std::size_t size = hugePages::roundUp(wanted, kPage);
  char* block = hugePages::map(size);
  if (block == nullptr) return nullptr;
  const std::lock_guard<std::mutex> hold(largeBlocksLock());
  for (LargeBlock& slot : largeBlocks) {
    if (slot.block == nullptr) {
      slot = {block, size};
      return block;
    }
  }
  munmap(block, size);
  return nullptr;  // the table is full: malloc serves it
}

// Large blocks start on a huge page; anything else is malloc's.
bool releaseLarge(void* block) {
  if (reinterpret_cast<std::uintptr_t>(block) % kHugePage != 0) return false;
  const std::lock_guard<std::mutex> hold(largeBlocksLock());
  for (LargeBlock& slot : largeBlocks) {
    if (slot.block == block) {
      munmap(slot.block, slot.size);
      slot = {nullptr, 0};
      return true;
    }
  }
  return false;
}

void* allocate(std::size_t size) noexcept {
  if (size >= kHugePage) {
    if (void* block = allocateLarge(size)) return block;
  }
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size) {
  void* block = allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void release(void* block) noexcept {
  if (block != nullptr && !releaseLarge(block)) std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
