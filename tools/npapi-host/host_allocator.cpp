#include "host_allocator.h"

#include <cstdlib>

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
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) {
    ++blocksOut;
  }
  return block;
}

void memFree(void* block) {
  if (block != nullptr) {
    --blocksOut;
    std::free(block);
  }
}

void failNext(int count) { failuresLeft = count; }

std::size_t outstanding() { return blocksOut; }

}  // namespace hostAllocator
