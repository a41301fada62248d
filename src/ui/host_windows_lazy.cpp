// The host's windows on Linux: the toolkit's module is loaded, and its application made, when
// the first request that needs the user comes; until then the host maps no toolkit library.
#include "certs/crypto_context.h"
#include "ui/host_windows.h"
#include "ui/lazy_user_interface.h"
#include "ui/ui_module.h"

struct HostWindows::Windows {
  LazyCertificateChooser chooser;
  LazyKeyPrompt keyPrompt;
  ProcessWindowsBinding binding{chooser, keyPrompt};
  EventPump pump;
  const UiModule* module = nullptr;
  bool started = false;

  // The module, its application running the host's pump; null where it cannot be loaded.
  const UiModule* start() {
    if (!started) {
      started = true;
      module = loadedUiModule();
      if (module != nullptr) module->startHostWindows(pump);
    }
    return module;
  }
};

HostWindows::HostWindows() : windows(std::make_unique<Windows>()) {}

HostWindows::~HostWindows() {
  if (windows->module != nullptr) windows->module->stopHostWindows();
}

// A browser on X names no window of its own to the host.
void HostWindows::setOwnerWindow(std::uintptr_t) {}

void HostWindows::setEventPump(const EventPump& pump) { windows->pump = pump; }

// Every request that needs the user comes here first: the moment to load the windows.
void HostWindows::showOrigin(const std::string& origin) {
  windows->start();
  windows->chooser.requestingOrigin = origin;
  windows->keyPrompt.requestingOrigin = origin;
}

bool HostWindows::beginSignature(const std::string& origin, RequestedSignature signature) {
  windows->keyPrompt.requestingOrigin = origin;
  windows->keyPrompt.confirming = signature;
  return true;
}

void HostWindows::endSignature() { windows->keyPrompt.confirming.reset(); }
