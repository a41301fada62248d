// Memory for buffers of many megabytes (a document's hex text, a signed answer), asked of the
// system in large pages where it has them: a 100 MB buffer then costs some fifty page faults
// instead of twenty-five thousand, and on a virtual machine those faults cost more than the
// work done in the buffer. The one place that decides how large buffers are allocated.
#pragma once

#include <cstddef>

class LargeBuffer {
 public:
  // Below this a buffer is not worth a mapping of its own.
  static constexpr std::size_t kMinimumBytes = std::size_t{2} << 20;

  LargeBuffer() = default;
  // Null data() when the system gives no memory.
  explicit LargeBuffer(std::size_t bytes);
  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;
  ~LargeBuffer();

  char* data() const { return bytes; }
  std::size_t size() const { return length; }

 private:
  void release();

  char* bytes = nullptr;
  std::size_t length = 0;
  std::size_t mapped = 0;  // what the system holds for it
};
