// The host's windows as a test scripts them. Each certificate choice takes the next answer of
// its script (the index of a certificate in the store's order; none left, or -1: Cancel), each
// confirmation the next of its own (none left: Cancel); a key's prompt is always cancelled.
// While a window is "open" the test's `whileOpen` runs, as a window's own event loop runs the
// host's work; a window that closeWindows closed in the meantime answers Cancel.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "certs/certificate_chooser.h"
#include "certs/crypto_context.h"
#include "host/host_windows.h"
#include "platform/linux/key_prompt.h"

class StandInHostWindows : public HostWindows, private CertificateChooser, private KeyPrompt {
 public:
  std::deque<int> choices;
  std::deque<bool> confirmations;
  std::function<void()> whileOpen;

  // What the windows were asked: each window's page ("choice https://a" or "confirm https://a").
  std::vector<std::string> shown;
  int closed = 0;

  void showOrigin(const std::string& origin) override { this->origin = origin; }
  bool beginSignature(const std::string& origin, RequestedSignature) override;
  void endSignature() override { confirming = false; }
  void closeWindows() override;

 private:
  int showModal(const CryptoContext& context, std::string& chosenCertificateText) override;
  Answer askSecret(const KeyPromptRequest&, SecretBuffer&) override { return Answer::Cancelled; }
  bool allowsKeyUse(const std::string& keyLabel) override;
  void tell(const std::string&, KeyNotice) override {}
  void whilePinPadAsks(const std::string&, const std::function<void()>& waitForPad) override { waitForPad(); }

  // Runs the test's work as an open window would; whether the window is still open after it.
  bool open(const std::string& what);

  ProcessWindowsBinding binding{*this, *this};
  std::string origin;
  bool confirming = false;
  bool closing = false;
};
