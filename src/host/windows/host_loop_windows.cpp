#include "host/host_loop.h"

#include <windows.h>

#include <memory>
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
constexpr UINT kOversizedMessage = WM_APP + 2;  // lParam: std::string* of the frame's start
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

  void reportOversizedFrame(const std::string& start) { writeFrame(channel, oversizedFrameError(start)); }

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
    case kOversizedMessage: {
      const std::unique_ptr<std::string> start(reinterpret_cast<std::string*>(lParam));
      loop->reportOversizedFrame(*start);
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
    if (read == FrameRead::Frame) {
      backlog.handedOver(frame.size());
      PostMessageW(messages, kFrameMessage, 0, reinterpret_cast<LPARAM>(new std::string(std::move(frame))));
    } else if (read == FrameRead::TooLarge) {
      PostMessageW(messages, kOversizedMessage, 0, reinterpret_cast<LPARAM>(new std::string(std::move(frame))));
    } else {
      PostMessageW(messages, kInputEndedMessage, 0, 0);
      return;
    }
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
  while (PeekMessageW(&message, window, kFrameMessage, kOversizedMessage, PM_REMOVE)) {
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
