// The windows the browser extension's host shows, in the platform's own toolkit: the
// certificate choice and the key's prompt, wired into the process's certificate context and
// naming the requesting page, and the confirmation of a signature.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class RequestedSignature { Approval, Receipt };

// How the host's own work goes on while one of its windows is open: `run` whenever
// `wakeDescriptor` turns readable. None where the toolkit's loop delivers the host's work
// itself (Windows' message loop).
struct EventPump {
  int wakeDescriptor = -1;
  void (*run)(void* context) = nullptr;
  void* context = nullptr;
};

class HostWindows {
 public:
  HostWindows();
  HostWindows(const HostWindows&) = delete;
  HostWindows& operator=(const HostWindows&) = delete;
  ~HostWindows();

  // The browser's window that the host's windows belong to, where the browser names one.
  void setOwnerWindow(std::uintptr_t window);

  // What runs the host's work while a window is open.
  void setEventPump(const EventPump& pump);

  // The page that the following windows name.
  void showOrigin(const std::string& origin);

  // Before a signature for a page, until endSignature: no key is used without the user's
  // consent. Where the key's provider asks for its PIN by itself (Windows) the confirmation
  // shows before the key is acquired; elsewhere the key's own prompt is the confirmation, and a
  // key that asks for nothing is used only after the confirmation, shown right before it
  // signs. Each shows what the engine says the signature covers. False when no key may be used.
  bool beginSignature(const std::string& origin, RequestedSignature signature);
  void endSignature();

 private:
  struct Windows;
  std::unique_ptr<Windows> windows;
};
