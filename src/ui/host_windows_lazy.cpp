// The host's windows on Linux: the toolkit's module is loaded, and its application made, when
// the first request that needs the user comes; until then the host maps no toolkit library.
#include "certs/crypto_context.h"
#include "ui/lazy_user_interface.h"
#include "ui/toolkit_host_windows.h"
#include "ui/ui_module.h"

namespace {

class LazyHostWindows : public HostWindows {
 public:
  explicit LazyHostWindows(const EventPump& pump) : pump(pump) {}
  ~LazyHostWindows() override {
    if (module != nullptr) module->stopHostWindows();
  }

  // Every request that needs the user comes here first: the moment to load the windows.
  void showOrigin(const std::string& origin) override {
    start();
    chooser.requestingOrigin = origin;
    keyPrompt.requestingOrigin = origin;
  }

  bool beginSignature(const std::string& origin, RequestedSignature signature) override {
    keyPrompt.requestingOrigin = origin;
    keyPrompt.confirming = signature;
    return true;
  }

  void endSignature() override { keyPrompt.confirming.reset(); }

  // Nothing is loaded to close none.
  void closeWindows() override {
    if (const UiModule* loaded = uiModuleIfLoaded()) loaded->closeWindows();
  }

 private:
  // The module, its application running the host's pump; null where it cannot be loaded.
  void start() {
    if (started) return;
    started = true;
    module = loadedUiModule();
    if (module != nullptr) module->startHostWindows(pump);
  }

  LazyCertificateChooser chooser;
  LazyKeyPrompt keyPrompt;
  ProcessWindowsBinding binding{chooser, keyPrompt};
  EventPump pump;
  const UiModule* module = nullptr;
  bool started = false;
};

}  // namespace

// A browser on X names no window of its own to the host.
std::unique_ptr<HostWindows> makeToolkitHostWindows(std::uintptr_t, const EventPump& pump) {
  return std::make_unique<LazyHostWindows>(pump);
}
