#include <sys/mman.h>

#include <cstdint>

#include "platform/large_buffer.h"

namespace {

// The size of a transparent huge page on x86-64 and arm64 with 4 KiB pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t roundUp(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

// A mapping aligned to a huge page and marked for them: where the kernel's transparent huge
// pages are on "madvise" (Debian's default) only marked memory gets them.
LargeBuffer::LargeBuffer(std::size_t wanted) {
  const std::size_t size = roundUp(wanted == 0 ? 1 : wanted, kHugePage);
  void* area = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return;
  auto* start = static_cast<char*>(area);
  char* aligned = reinterpret_cast<char*>(roundUp(reinterpret_cast<std::uintptr_t>(start), kHugePage));
  if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
  const std::size_t tail = static_cast<std::size_t>(start + size + kHugePage - (aligned + size));
  if (tail > 0) munmap(aligned + size, tail);
  madvise(aligned, size, MADV_HUGEPAGE);
  bytes = aligned;
  length = wanted;
  mapped = size;
}

void LargeBuffer::release() {
  if (bytes != nullptr) munmap(bytes, mapped);
  bytes = nullptr;
  length = 0;
  mapped = 0;
}
