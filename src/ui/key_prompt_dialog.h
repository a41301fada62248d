// The prompt a key's provider shows when it needs the password of a key file or the PIN of
// a token: the key's name, a masked entry, OK and Cancel.
#pragma once

#include <QDialog>
#include <string>

#include "certs/signature_disclosure.h"
#include "platform/linux/key_prompt.h"

class QLineEdit;

class KeyPromptDialog : public QDialog {
 public:
  // With a requesting origin, lines name the page that asks, and the entry and OK take keys
  // only a moment after the prompt is shown.
  // With a disclosure, what is signed is shown too: the prompt is the signature's confirmation.
  explicit KeyPromptDialog(const KeyPromptRequest& request, const std::string& requestingOrigin = {},
                           const SignatureDisclosure* disclosure = nullptr);

  // Moves the entered secret into `secret` and clears the entry.
  void takeSecret(SecretBuffer& secret);

 private:
  QLineEdit* entry;
};

class DialogKeyPrompt : public KeyPrompt {
 public:
  Answer askSecret(const KeyPromptRequest& request, SecretBuffer& secret) override;
  // Its windows ask for secrets only; confirmations are the host's (LazyKeyPrompt).
  bool allowsKeyUse(const std::string&) override { return true; }
  void tell(const std::string& keyLabel, KeyNotice notice) override;
  void whilePinPadAsks(const std::string& keyLabel, const std::function<void()>& waitForPad) override;

  std::string requestingOrigin;                      // shown when not empty
  const SignatureDisclosure* disclosure = nullptr;  // shown when not null
  int promptsShown = 0;          // how often the user was asked, in this process
};
