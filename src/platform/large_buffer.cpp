/*
 * Move operations for LargeBuffer: the bytes, their length and the mapped size travel together,
 * and the source is left empty.
 */
#include "platform/large_buffer.h"

#include <utility>

// The moved-from buffer is left null with zero sizes, so its own release later has nothing to give
// back.
LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr)), length(std::exchange(other.length, 0)), mapped(std::exchange(other.mapped, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
  // Without the self-move check, release would free the buffer before the buffer was taken from
  // itself.
  if (this != &other) {
    release();
    bytes = std::exchange(other.bytes, nullptr);
    length = std::exchange(other.length, 0);
    mapped = std::exchange(other.mapped, 0);
  }
  return *this;
}

LargeBuffer::~LargeBuffer() { release(); }
