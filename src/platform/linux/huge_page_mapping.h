// Anonymous mappings in transparent huge pages: where the kernel's setting is "madvise"
// (Debian's default) only memory marked for them gets them. Each one costs a single page fault
// for 2 MiB instead of 512, and on a virtual machine those faults cost more than the work done
// in the memory. Header-only, so that the host processes' allocation functions, which link no
// library of the product, share it with the platform's page memory.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace hugePages {

// The size of a transparent huge page on x86-64 and arm64 with 4 KiB pages, and the smallest
// block worth one.
inline constexpr std::size_t kSize = std::size_t{2} << 20;

inline std::size_t roundUp(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

// A mapping of `size` bytes (whole small pages) aligned to a huge page and marked for them;
// null when the system has none. Its end is not rounded up: a last part smaller than a huge
// page takes small pages and no more memory than it uses. Freed with munmap.
inline char* map(std::size_t size) {
  void* area = mmap(nullptr, size + kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  auto* start = static_cast<char*>(area);
  char* aligned = reinterpret_cast<char*>(roundUp(reinterpret_cast<std::uintptr_t>(start), kSize));
  if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
  munmap(aligned + size, static_cast<std::size_t>(start + kSize - aligned));
  madvise(aligned, size, MADV_HUGEPAGE);
  return aligned;
}

}  // namespace hugePages
