// Memory in whole pages straight from the system, given back the moment it is released: a
// large text kept in such blocks and let go block by block shrinks the process as it goes,
// where the allocator's heap would keep the freed blocks.
#pragma once

#include <cstddef>

class PageMemory {
 public:
  // Large: in the system's large pages where it gives them without a privilege (Linux's
  // transparent huge pages; small pages on Windows). A large page is taken whole at the first
  // byte written in it: they suit blocks that will be filled.
  enum class Pages { Small, Large };

  // Throws std::bad_alloc when the system has no memory to give.
  explicit PageMemory(std::size_t bytes, Pages pages = Pages::Small);
  PageMemory(PageMemory&& other) noexcept : block(other.block), bytes(other.bytes) { other.block = nullptr; }
  PageMemory& operator=(PageMemory&& other) noexcept;
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;
  ~PageMemory() { release(); }

  char* data() const { return static_cast<char*>(block); }
  void release();

 private:
  void* block;
  std::size_t bytes;
};

// Gives the system back the whole pages inside [begin, begin + bytes), memory of the caller's
// that it will not read again (what is read there afterwards is unspecified). The caller's
// allocation stays its own and is freed as usual.
void releaseWholePages(char* begin, std::size_t bytes);

// Each platform's own part of the above.
namespace pageRelease {
std::size_t pageSize();
// `pages` starts a page and `bytes` is a whole number of pages.
void discard(void* pages, std::size_t bytes);
}  // namespace pageRelease
