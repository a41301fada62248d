#include "ui/host_windows.h"

#include "certs/crypto_context.h"
#include "platform/windows/key_prompt.h"
#include "ui/windows/certificate_dialog.h"
#include "ui/windows/signature_confirmation.h"

struct HostWindows::Windows {
  WindowsCertificateChooser chooser;
  KeyPrompt keyPrompt;  // the key's provider asks, over the owner window
  ProcessWindowsBinding binding{chooser, keyPrompt};
  std::string origin;
  RequestedSignature signature = RequestedSignature::Approval;

  // The confirmation, with what the engine says the signature covers.
  static bool confirm(void* context) {
    const auto& windows = *static_cast<Windows*>(context);
    return confirmSignatureInDialog(windows.keyPrompt.owner, windows.origin, windows.signature,
                                    CryptoContext::process().disclosure);
  }
};

HostWindows::HostWindows() : windows(std::make_unique<Windows>()) {}

HostWindows::~HostWindows() = default;

// The host's message-only window gets its work through the dialogs' own message loops.
void HostWindows::setEventPump(const EventPump&) {}

void HostWindows::setOwnerWindow(std::uintptr_t window) {
  windows->chooser.owner = reinterpret_cast<HWND>(window);
  windows->keyPrompt.owner = reinterpret_cast<HWND>(window);
}

void HostWindows::showOrigin(const std::string& origin) { windows->chooser.requestingOrigin = origin; }

// The provider's prompts are its own: whether one will show cannot be known, so every
// signature is confirmed before its key is acquired.
bool HostWindows::beginSignature(const std::string& origin, RequestedSignature signature) {
  windows->origin = origin;
  windows->signature = signature;
  windows->keyPrompt.allowsKeyUse = &Windows::confirm;
  windows->keyPrompt.allowsKeyUseContext = windows.get();
  return true;
}

void HostWindows::endSignature() {
  windows->keyPrompt.allowsKeyUse = nullptr;
  windows->keyPrompt.allowsKeyUseContext = nullptr;
}
