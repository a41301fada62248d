// The windows of a front end that loads the toolkit's module on first use: adapters for the
// certificate context's chooser and key prompt that show nothing until they are called.
#pragma once

#include <string>

#include "certs/certificate_chooser.h"
#include <optional>

#include "platform/linux/key_prompt.h"
#include "host/host_windows.h"

struct SignatureDisclosure;
struct UiModule;

// The module, loaded once for the process (beside the calling library or program, else where
// the package installs it); null when it cannot be loaded.
const UiModule* loadedUiModule();

// The module when something has loaded it already; null otherwise (nothing is loaded).
const UiModule* uiModuleIfLoaded();

class LazyCertificateChooser : public CertificateChooser {
 public:
  int showModal(const CryptoContext& context, std::string& chosenCertificateText) override;

  std::string requestingOrigin;  // shown when not empty
};

class LazyKeyPrompt : public KeyPrompt {
 public:
  Answer askSecret(const KeyPromptRequest& request, SecretBuffer& secret) override;
  // The confirmation of `confirming`; yes where nothing is to be confirmed (the plugin's keys).
  bool allowsKeyUse(const std::string& keyLabel) override;
  void tell(const std::string& keyLabel, KeyNotice notice) override;
  void whilePinPadAsks(const std::string& keyLabel, const std::function<void()>& waitForPad) override;

  std::string requestingOrigin;  // shown when not empty
  std::optional<RequestedSignature> confirming;  // the host's signature being made

 private:
  const SignatureDisclosure* disclosed() const;
};
