#include "host_allocator.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/large_buffer.h"

namespace hostAllocator {
namespace {
int failuresLeft = 0;
std::size_t blocksOut = 0;
// A signed document's answer is the largest block a plugin asks for: it gets large pages.
std::mutex largeBlocksLock;
std::map<void*, LargeBuffer> largeBlocks;

void* allocate(uint32_t size) {
  if (size < LargeBuffer::kMinimumBytes) return std::malloc(size == 0 ? 1 : size);
  LargeBuffer buffer(size);
  char* block = buffer.data();
  if (block != nullptr) {
    const std::lock_guard<std::mutex> hold(largeBlocksLock);
    largeBlocks.emplace(block, std::move(buffer));
  }
  return block;
}

}  // namespace

void* memAlloc(uint32_t size) {
  if (failuresLeft > 0) {
    --failuresLeft;
    return nullptr;
  }
  void* block = allocate(size);
  if (block != nullptr) {
    ++blocksOut;
  }
  return block;
}

void memFree(void* block) {
  if (block == nullptr) return;
  --blocksOut;
  const std::lock_guard<std::mutex> hold(largeBlocksLock);
  if (largeBlocks.erase(block) == 0) std::free(block);
}

void failNext(int count) { failuresLeft = count; }

std::size_t outstanding() { return blocksOut; }

}  // namespace hostAllocator
