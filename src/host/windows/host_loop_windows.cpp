#include "host/host_loop.h"

#include <windows.h>

#include <memory>
#include <new>
#include <string>
#include <thread>

#include "host/frame_backlog.h"
#include "host/host_messages.h"
#include "host/host_session.h"
#include "host/native_frames.h"
#include "host/request_dispatcher.h"
#include "ui/toolkit_host_windows.h"

namespace {

// What the reader thread hands the main thread, through a message-only window: a modal
// dialog's own message loop dispatches window messages (not thread messages), so frames keep
// arriving while a dialog is open.
constexpr UINT kFrameMessage = WM_APP + 1;      // lParam: std::string* the window takes
constexpr UINT kUntakenMessage = WM_APP + 2;  // wParam: FrameRead; lParam: std::string* of the frame's start
constexpr UINT kInputEndedMessage = WM_APP + 3;
constexpr wchar_t kWindowClass[] = L"OvrelSignHostMessages";

class HostLoop {
 public:
  HostLoop(int channel, std::uintptr_t ownerWindow)
      : channel(channel),
        windows(makeToolkitHostWindows(ownerWindow, {})),
        session(*windows),
        dispatcher(session, [this](const std::string& frame) { writeFrame(this->channel, frame); }) {}

  void receive(std::string frame) {
    dispatcher.receive(std::move(frame));
    if (quitting && !dispatcher.serving()) PostQuitMessage(0);
  }

  // A frame the reader did not take: over the limit, or no memory for it.
  void reportUntakenFrame(const std::string& start, FrameRead why) {
    writeFrame(channel, why == FrameRead::TooLarge ? oversizedFrameError(start) : noMemoryFrameAnswer(start));
  }

  FrameBacklog backlog;

  // Cancels what waits and the dialog that is open; the host ends once the current request
  // has returned.
  void quit() {
    quitting = true;
    dispatcher.stop();
    if (!dispatcher.serving()) PostQuitMessage(0);
  }

 private:
  int channel;
  std::unique_ptr<HostWindows> windows;
  HostSession session;
  RequestDispatcher dispatcher;
  bool quitting = false;
};

LRESULT CALLBACK messageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* loop = reinterpret_cast<HostLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kFrameMessage: {
      std::string frame = std::move(*reinterpret_cast<std::string*>(lParam));
      delete reinterpret_cast<std::string*>(lParam);
      loop->backlog.takenUp(frame.size());
      loop->receive(std::move(frame));
      return 0;
    }
    case kUntakenMessage: {
      const std::unique_ptr<std::string> start(reinterpret_cast<std::string*>(lParam));
      loop->reportUntakenFrame(*start, static_cast<FrameRead>(wParam));
      return 0;
    }
    case kInputEndedMessage:
      loop->quit();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Reads frames until the input ends (the browser closing the pipe), while the backlog has room.
void readFrames(HWND messages, FrameBacklog& backlog) {
  while (backlog.waitForRoom()) {
    std::string frame;
    const FrameRead read = readFrame(0, frame);
    if (read == FrameRead::End || read == FrameRead::Truncated) {
      PostMessageW(messages, kInputEndedMessage, 0, 0);
      return;
    }
    const bool whole = read == FrameRead::Frame;
    auto* handed = new (std::nothrow) std::string(std::move(frame));
    if (handed == nullptr) continue;  // no room to hand it over: its call settles when the host ends
    if (whole) backlog.handedOver(handed->size());
    PostMessageW(messages, whole ? kFrameMessage : kUntakenMessage, static_cast<WPARAM>(read),
                 reinterpret_cast<LPARAM>(handed));
  }
}

HWND makeMessageWindow(HostLoop& loop) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = messageProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&loop));
  return window;
}

// Frames posted but not served when the host ends are freed with their messages.
void dropPendingFrames(HWND window) {
  MSG message;
  while (PeekMessageW(&message, window, kFrameMessage, kUntakenMessage, PM_REMOVE)) {
    delete reinterpret_cast<std::string*>(message.lParam);
  }
}

}  // namespace

int serveBrowser(int channel, std::uintptr_t ownerWindow) {
  HostLoop loop(channel, ownerWindow);
  HWND messages = makeMessageWindow(loop);
  if (messages == nullptr) return 1;
  std::thread reader(readFrames, messages, std::ref(loop.backlog));
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  reader.join();  // it ended with the input, which is what ends the host
  dropPendingFrames(messages);
  DestroyWindow(messages);
  return 0;
}
