// The browser's own allocator, as the host hands it to the plugin. Tests can make it fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostAllocator {

void* memAlloc(uint32_t size);
void memFree(void* block);

// The next `count` allocations return null.
void failNext(int count);

// Blocks handed out and not yet freed.
std::size_t outstanding();

}  // namespace hostAllocator
