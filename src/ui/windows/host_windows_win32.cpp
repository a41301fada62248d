#include <windows.h>

#include <string>

#include "certs/crypto_context.h"
#include "platform/windows/key_prompt.h"
#include "ui/toolkit_host_windows.h"
#include "ui/windows/certificate_dialog.h"
#include "ui/windows/signature_confirmation.h"

namespace {

// Cancels every dialog of this thread, as Cancel would; a message box inside one goes too.
BOOL CALLBACK cancelDialog(HWND window, LPARAM) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (IsWindowVisible(window) && std::wstring(className) == L"#32770") PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

class Win32HostWindows : public HostWindows {
 public:
  explicit Win32HostWindows(HWND owner) {
    chooser.owner = owner;
    keyPrompt.owner = owner;
  }

  void showOrigin(const std::string& origin) override { chooser.requestingOrigin = origin; }

  // The provider's prompts are its own: whether one will show cannot be known, so every
  // signature is confirmed before its key is acquired.
  bool beginSignature(const std::string& origin, RequestedSignature requested) override {
    this->origin = origin;
    signature = requested;
    keyPrompt.allowsKeyUse = &Win32HostWindows::confirm;
    keyPrompt.allowsKeyUseContext = this;
    return true;
  }

  void endSignature() override {
    keyPrompt.allowsKeyUse = nullptr;
    keyPrompt.allowsKeyUseContext = nullptr;
  }

  void closeWindows() override { EnumThreadWindows(GetCurrentThreadId(), cancelDialog, 0); }

 private:
  // The confirmation, with what the engine says the signature covers.
  static bool confirm(void* context) {
    const auto& windows = *static_cast<Win32HostWindows*>(context);
    return confirmSignatureInDialog(windows.keyPrompt.owner, windows.origin, windows.signature,
                                    CryptoContext::process().disclosure);
  }

  WindowsCertificateChooser chooser;
  KeyPrompt keyPrompt;  // the key's provider asks, over the owner window
  ProcessWindowsBinding binding{chooser, keyPrompt};
  std::string origin;
  RequestedSignature signature = RequestedSignature::Approval;
};

}  // namespace

// The host's message-only window gets its work through the dialogs' own message loops: no pump.
std::unique_ptr<HostWindows> makeToolkitHostWindows(std::uintptr_t ownerWindow, const EventPump&) {
  return std::make_unique<Win32HostWindows>(reinterpret_cast<HWND>(ownerWindow));
}
