/*
 * The Qt host windows own a dialog-based certificate chooser and key prompt. They register both in
 * the process's CryptoContext for as long as this object lives.
 */
#include "ui/host_windows.h"

#include "certs/crypto_context.h"
#include "ui/certificate_dialog.h"
#include "ui/key_prompt_dialog.h"
#include "ui/signature_confirmation_dialog.h"

struct HostWindows::Windows {
  DialogCertificateChooser chooser;
  DialogKeyPrompt keyPrompt;
};

HostWindows::HostWindows() : windows(std::make_unique<Windows>()) {
  // Crypto code that needs the user reaches these dialogs through the process context.
  CryptoContext::process().chooser = &windows->chooser;
  CryptoContext::process().keyPrompt = &windows->keyPrompt;
}

HostWindows::~HostWindows() {
  // Both pointers are cleared so the context never keeps the destroyed dialogs' objects.
  CryptoContext::process().chooser = nullptr;
  CryptoContext::process().keyPrompt = nullptr;
}

// A browser on X names no window of its own to the host.
void HostWindows::setOwnerWindow(std::uintptr_t) {}

// The origin is only stored; later dialogs show it, and a non-empty one also delays their keys.
void HostWindows::showOrigin(const std::string& origin) {
  windows->chooser.requestingOrigin = origin;
  windows->keyPrompt.requestingOrigin = origin;
}

int HostWindows::keyPromptsShown() const { return windows->keyPrompt.promptsShown; }

bool HostWindows::confirmSignature(const std::string& origin, RequestedSignature signature) {
  return ::confirmSignature(origin, signature);
}
