// Work handed to the host's main thread from its other threads (the frame reader, the signal
// waiter), run there in order. Whoever runs the main thread's loop (the host's own poll, or the
// toolkit's loop while a window is open) runs it when the wake descriptor turns readable.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

class MainThreadQueue {
 public:
  MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;
  ~MainThreadQueue();

  // From any thread.
  void post(std::function<void()> work);

  // On the main thread: runs what was posted, in order, each once; a window opened by one of
  // them may run the rest from its own loop.
  void runPosted();

  int wakeDescriptor() const { return wake; }

 private:
  std::mutex lock;
  std::deque<std::function<void()>> posted;
  int wake;
};
