#include "host/native_frames.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Reads `length` bytes into `buffer` (or drops them when it is null); the count actually read.
std::size_t readFully(int descriptor, char* buffer, std::size_t length) {
  char sink[1 << 16];
  std::size_t done = 0;
  while (done < length) {
    char* target = buffer != nullptr ? buffer + done : sink;
    const std::size_t wanted = buffer != nullptr ? length - done : std::min(length - done, sizeof sink);
    const ssize_t count = read(descriptor, target, wanted);
    if (count < 0 && errno == EINTR) continue;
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

}  // namespace

FrameRead readFrame(int descriptor, std::string& text) {
  uint32_t length = 0;
  const std::size_t prefix = readFully(descriptor, reinterpret_cast<char*>(&length), sizeof length);
  if (prefix == 0) return FrameRead::End;
  if (prefix < sizeof length) return FrameRead::Truncated;
  if (length > kMaxRequestFrame) {
    text.resize(kOversizedFrameStart);
    text.resize(readFully(descriptor, text.data(), text.size()));
    const std::size_t rest = length - text.size();
    return readFully(descriptor, nullptr, rest) == rest ? FrameRead::TooLarge : FrameRead::Truncated;
  }
  text.resize(length);
  return readFully(descriptor, text.data(), length) == length ? FrameRead::Frame : FrameRead::Truncated;
}

bool writeFrame(int descriptor, std::string_view text) {
  if (text.size() > kMaxAnswerFrame) return false;
  const auto length = static_cast<uint32_t>(text.size());
  char header[sizeof length];
  std::memcpy(header, &length, sizeof length);
  return writeFully(descriptor, header, sizeof header) && writeFully(descriptor, text.data(), text.size());
}
