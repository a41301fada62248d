#include "host_allocator.h"

#include <new>

namespace hostAllocator {
namespace {
int failuresLeft = 0;
std::size_t blocksOut = 0;
}  // namespace

void* memAlloc(uint32_t size) {
  if (failuresLeft > 0) {
    --failuresLeft;
    return nullptr;
  }
  // Through the process's allocation functions, which give a signed document's answer large pages.
  void* block = ::operator new(size == 0 ? 1 : size, std::nothrow);
  if (block != nullptr) {
    ++blocksOut;
  }
  return block;
}

void memFree(void* block) {
  if (block != nullptr) {
    --blocksOut;
    ::operator delete(block);
  }
}

void failNext(int count) { failuresLeft = count; }

std::size_t outstanding() { return blocksOut; }

}  // namespace hostAllocator
