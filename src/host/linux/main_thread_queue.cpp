/*
 * Uses an eventfd as the wake descriptor for the queue. post appends work under the lock and then
 * adds 1 to the counter. runPosted reads the counter to zero, then takes items one at a time.
 */
#include "host/linux/main_thread_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

MainThreadQueue::MainThreadQueue() : wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

MainThreadQueue::~MainThreadQueue() {
  if (wake >= 0) close(wake);
}

void MainThreadQueue::post(std::function<void()> work) {
  {
    const std::lock_guard<std::mutex> hold(lock);
    posted.push_back(std::move(work));
  }
  const std::uint64_t one = 1;
  (void)!write(wake, &one, sizeof one);
}

void MainThreadQueue::runPosted() {
  std::uint64_t count = 0;
  (void)!read(wake, &count, sizeof count);  // readable again only when more is posted
  for (;;) {
    std::function<void()> work;
    {
      const std::lock_guard<std::mutex> hold(lock);
      if (posted.empty()) return;
      work = std::move(posted.front());
      posted.pop_front();
    }
    // Each item runs outside the lock, so it can post further work, or open a window whose loop
    // calls runPosted again.
    work();
  }
}
