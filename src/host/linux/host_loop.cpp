#include "host/host_loop.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <string>
#include <thread>

#include "host/frame_backlog.h"
#include "host/host_messages.h"
#include "host/host_session.h"
#include "host/linux/main_thread_queue.h"
#include "host/native_frames.h"
#include "host/request_dispatcher.h"
#include "ui/toolkit_host_windows.h"

namespace {

void runPosted(void* queue) { static_cast<MainThreadQueue*>(queue)->runPosted(); }

class HostLoop {
 public:
  HostLoop(int channel, std::uintptr_t ownerWindow, MainThreadQueue& queue)
      : channel(channel),
        windows(makeToolkitHostWindows(ownerWindow, EventPump{queue.wakeDescriptor(), runPosted, &queue})),
        session(*windows),
        dispatcher(session, [this](const std::string& frame) { write(frame); }) {}

  // On the main thread, for each frame the reader hands over; also while a window's own event
  // loop runs.
  void receive(std::string frame) { dispatcher.receive(std::move(frame)); }

  // A frame the reader did not take: over the limit, or no memory for it.
  void reportUntakenFrame(const std::string& start, FrameRead why) {
    write(why == FrameRead::TooLarge ? oversizedFrameError(start) : noMemoryFrameAnswer(start));
  }

  // Cancels what waits and the window that is open; the host ends once the current request
  // has returned.
  void quit() {
    quitting = true;
    dispatcher.stop();
  }

  // Runs what the other threads hand over until the host is done.
  void run(MainThreadQueue& queue) {
    while (!quitting || dispatcher.serving()) {
      pollfd wake{queue.wakeDescriptor(), POLLIN, 0};
      if (poll(&wake, 1, -1) < 0 && errno != EINTR) return;
      queue.runPosted();
    }
  }

 private:
  void write(const std::string& frame) { writeFrame(channel, frame); }

  int channel;
  std::unique_ptr<HostWindows> windows;
  HostSession session;
  RequestDispatcher dispatcher;
  bool quitting = false;
};

// The main thread's work for what the reader read.
void hand(HostLoop& loop, MainThreadQueue& queue, FrameBacklog& backlog, FrameRead read, std::string frame) {
  if (read != FrameRead::Frame) {
    queue.post([&loop, read, start = std::move(frame)] { loop.reportUntakenFrame(start, read); });
    return;
  }
  const std::size_t bytes = frame.size();
  backlog.handedOver(bytes);
  try {
    queue.post([&loop, &backlog, bytes, frame = std::move(frame)]() mutable {
      backlog.takenUp(bytes);
      loop.receive(std::move(frame));
    });
  } catch (const std::bad_alloc&) {
    backlog.takenUp(bytes);
    throw;
  }
}

// The host ends once the input has; the quit is posted until there is room for it.
void endInput(HostLoop& loop, MainThreadQueue& queue) {
  for (;;) {
    try {
      return queue.post([&loop] { loop.quit(); });
    } catch (const std::bad_alloc&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

// Reads frames until the input ends or `stop` becomes readable, while the backlog has room.
void readFrames(HostLoop& loop, MainThreadQueue& queue, FrameBacklog& backlog, int stop) {
  while (backlog.waitForRoom()) {
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {stop, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) continue;
    if (watched[1].revents != 0) return;
    std::string frame;
    const FrameRead read = readFrame(STDIN_FILENO, frame);
    if (read == FrameRead::End || read == FrameRead::Truncated) return endInput(loop, queue);
    try {
      hand(loop, queue, backlog, read, std::move(frame));
    } catch (const std::bad_alloc&) {
      // Not even room to hand it over: the frame is lost, and its call settles when the host ends.
    }
  }
}

}  // namespace

int serveBrowser(int channel, std::uintptr_t ownerWindow) {
  signal(SIGPIPE, SIG_IGN);
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);  // every thread started below inherits it

  // The windows' toolkit is loaded with the first window: a host that answers getVersion, or
  // signs nothing, maps none of it. Without a display no window shows and getCertificate
  // answers 8, as the plugin does.
  MainThreadQueue queue;
  if (queue.wakeDescriptor() < 0) return 1;
  HostLoop loop(channel, ownerWindow, queue);
  FrameBacklog backlog;
  int stopPipe[2];
  if (pipe(stopPipe) != 0) return 1;
  std::thread reader(readFrames, std::ref(loop), std::ref(queue), std::ref(backlog), stopPipe[0]);
  std::thread stopper([&loop, &queue, &stops] {
    int signal = 0;
    sigwait(&stops, &signal);
    queue.post([&loop] { loop.quit(); });
  });

  loop.run(queue);

  close(stopPipe[1]);  // wakes the reader
  backlog.stop();
  reader.join();
  pthread_kill(stopper.native_handle(), SIGTERM);  // wakes the signal waiter
  stopper.join();
  close(stopPipe[0]);
  return 0;
}
