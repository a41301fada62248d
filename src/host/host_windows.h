// The windows the host needs, declared here and made by the platform's toolkit (src/ui): the
// certificate choice and the key's prompt (wired into the process's certificate context,
// naming the requesting page) and the confirmation of a signature. Tests put a stand-in in
// their place, so that the host's rules run without a display.
#pragma once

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
  virtual ~HostWindows() = default;

  // The page that the following windows name.
  virtual void showOrigin(const std::string& origin) = 0;

  // Before a signature for a page, until endSignature: no key is used without the user's
  // consent. Where the key's provider asks for its PIN by itself (Windows) the confirmation
  // shows before the key is acquired; elsewhere the key's own prompt is the confirmation, and a
  // key that asks for nothing is used only after the confirmation, shown right before it
  // signs. Each shows what the engine says the signature covers. False when no key may be used.
  virtual bool beginSignature(const std::string& origin, RequestedSignature signature) = 0;
  virtual void endSignature() = 0;

  // Closes whatever window is open, as Cancel would.
  virtual void closeWindows() = 0;
};
