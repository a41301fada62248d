/*
 * Reads and writes native messaging frames: a 32-bit length in the machine's byte order, followed
 * by that many bytes of JSON. readFrame separates a clean end from a cut-off stream. A frame over
 * kMaxRequestFrame, or one whose buffer cannot be allocated, is skipped byte for byte but keeps
 * its start so that its id can still be answered. writeFrame refuses texts over kMaxAnswerFrame.
 * readFully and writeFully retry after EINTR and after partial transfers.
 */
#include "host/native_frames.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Reads `length` bytes into `buffer` (or drops them when it is null); the count actually read.
std::size_t readFully(int descriptor, char* buffer, std::size_t length) {
  // When the buffer is null, the dropped bytes pass through this 64 KiB stack buffer in pieces of
  // at most its size.
  char sink[1 << 16];
  std::size_t done = 0;
  while (done < length) {
    char* target = buffer != nullptr ? buffer + done : sink;
    const std::size_t wanted = buffer != nullptr ? length - done : std::min(length - done, sizeof sink);
    const ssize_t count = read(descriptor, target, wanted);
    if (count < 0 && errno == EINTR) continue;
    // A read of 0 means the input has ended, so the count returned is short of `length`.
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  return done;
}

bool writeFully(int descriptor, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t count = write(descriptor, data, length);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    data += count;
    length -= static_cast<std::size_t>(count);
  }
  return true;
}

// Keeps the frame's start, where its id is, and drops the rest of its `length` bytes.
FrameRead skipFrame(int descriptor, std::size_t length, std::string& text, FrameRead why) noexcept {
  char start[kOversizedFrameStart];
  const std::size_t kept = readFully(descriptor, start, std::min(length, sizeof start));
  const std::size_t rest = length - kept;
  // If the skipped bytes stop before the frame's length, the stream is cut off, and the frame is
  // reported as truncated rather than as too large or out of memory.
  if (readFully(descriptor, nullptr, rest) != rest) return FrameRead::Truncated;
  try {
    text.assign(start, kept);
  } catch (const std::bad_alloc&) {
    text.clear();  // not even its start: answered for no id
  }
  return why;
}

}  // namespace

FrameRead readFrame(int descriptor, std::string& text) noexcept {
  uint32_t length = 0;
  const std::size_t prefix = readFully(descriptor, reinterpret_cast<char*>(&length), sizeof length);
  // No byte at all is a clean end of input. One to three bytes means the stream ended inside the
  // prefix.
  if (prefix == 0) return FrameRead::End;
  if (prefix < sizeof length) return FrameRead::Truncated;
  if (length > kMaxRequestFrame) return skipFrame(descriptor, length, text, FrameRead::TooLarge);
  try {
    text.resize(length);
  } catch (const std::bad_alloc&) {
    // Swapping with an empty string frees any capacity the string held before the frame is
    // skipped.
    std::string().swap(text);
    return skipFrame(descriptor, length, text, FrameRead::NoMemory);
  }
  return readFully(descriptor, text.data(), length) == length ? FrameRead::Frame : FrameRead::Truncated;
}

bool writeFrame(int descriptor, std::string_view text) {
  if (text.size() > kMaxAnswerFrame) return false;
  const auto length = static_cast<uint32_t>(text.size());
  char header[sizeof length];
  // The length is copied in the machine's byte order, which is what the native messaging protocol
  // expects.
  std::memcpy(header, &length, sizeof length);
  return writeFully(descriptor, header, sizeof header) && writeFully(descriptor, text.data(), text.size());
}
