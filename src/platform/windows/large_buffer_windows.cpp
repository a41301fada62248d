#include <windows.h>

#include "platform/large_buffer.h"

// Large pages on Windows need a privilege users do not hold: committed memory of its own,
// returned whole on release.
LargeBuffer::LargeBuffer(std::size_t wanted) {
  const std::size_t size = wanted == 0 ? 1 : wanted;
  bytes = static_cast<char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (bytes == nullptr) return;
  length = wanted;
  mapped = size;
}

void LargeBuffer::release() {
  if (bytes != nullptr) VirtualFree(bytes, 0, MEM_RELEASE);
  bytes = nullptr;
  length = 0;
  mapped = 0;
}
