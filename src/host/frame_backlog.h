// The frames the reader thread has handed the main thread and the main thread has not taken up
// yet. The reader stops reading while they are over a bound, so a browser that writes faster
// than the host serves (while it signs a large document) fills the pipe, not the host's memory.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

class FrameBacklog {
 public:
  // About two of the parts a browser sends a large request in.
  static constexpr std::size_t kBound = std::size_t{128} << 20;

  // The reader, before it reads the next frame: waits while the backlog is over the bound;
  // false once stopped.
  bool waitForRoom();
  void handedOver(std::size_t bytes);

  // The main thread, as it takes a frame up.
  void takenUp(std::size_t bytes);

  // Wakes a waiting reader for good.
  void stop();

 private:
  std::mutex lock;
  std::condition_variable room;
  std::size_t queued = 0;
  bool stopped = false;
};
