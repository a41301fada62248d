/*
 * Counts the bytes handed from the reader to the main thread, under one mutex. The reader blocks
 * on the condition variable until the count falls below kBound, or until stop() releases it and
 * waitForRoom returns false.
 */
#include "host/frame_backlog.h"

bool FrameBacklog::waitForRoom() {
  std::unique_lock<std::mutex> held(lock);
  room.wait(held, [this] { return stopped || queued < kBound; });
  return !stopped;
}

void FrameBacklog::handedOver(std::size_t bytes) {
  const std::lock_guard<std::mutex> held(lock);
  queued += bytes;
}

void FrameBacklog::takenUp(std::size_t bytes) {
  {
    const std::lock_guard<std::mutex> held(lock);
    queued -= bytes;
  }
  room.notify_one();
}

void FrameBacklog::stop() {
  {
    const std::lock_guard<std::mutex> held(lock);
    stopped = true;
  }
  room.notify_one();
}
