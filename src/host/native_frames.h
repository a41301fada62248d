// The browsers' native messaging frames on a file descriptor: a 32-bit length in native byte
// order, then that many bytes of UTF-8 JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What the host reads in one frame; a browser sends a large request in several frames.
inline constexpr std::size_t kMaxRequestFrame = std::size_t{256} << 20;
// What a browser accepts from a host in one frame.
inline constexpr std::size_t kMaxAnswerFrame = std::size_t{1} << 20;

enum class FrameRead {
  Frame,      // `text` holds the frame
  End,        // the input ended between frames
  TooLarge,   // the length was over the limit; the frame was skipped, `text` holds its start
  NoMemory,   // no memory for the frame; it was skipped, `text` holds its start
  Truncated,  // the input ended inside a frame
};

// Reads one frame. A length over kMaxRequestFrame is skipped without allocating what it claims,
// and so is a frame there is no memory for; its first kOversizedFrameStart bytes are kept, where
// its id is. It never throws.
inline constexpr std::size_t kOversizedFrameStart = 64;
FrameRead readFrame(int descriptor, std::string& text) noexcept;

// False when the frame is over kMaxAnswerFrame or cannot be written whole.
bool writeFrame(int descriptor, std::string_view text);
