// The test build's allocation seam: the next allocations can be made to fail, so that the
// out-of-memory answers are reached through the real script interface.
#include <cstdlib>

#include "certs/byte_allocation.h"

namespace {
int failuresLeft = 0;
}

extern "C" __attribute__((visibility("default"))) void ovrelTestFailNextAllocations(int count) {
  failuresLeft = count;
}

void* allocateBytes(std::size_t size) {
  if (failuresLeft > 0) {
    --failuresLeft;
    return nullptr;
  }
  return std::malloc(size);
}

void releaseBytes(void* block) { std::free(block); }
