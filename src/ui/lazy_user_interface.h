// The windows of a front end that loads the toolkit's module on first use: adapters for the
// certificate context's chooser and key prompt that show nothing until they are called.
#pragma once

#include <string>

#include "certs/certificate_chooser.h"
#include "platform/linux/key_prompt.h"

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

  std::string requestingOrigin;  // shown when not empty
  int promptsAsked = 0;          // how often a key asked through it, in this process
};
