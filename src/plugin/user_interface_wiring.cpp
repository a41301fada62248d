#include "plugin/user_interface_wiring.h"

#include "certs/crypto_context.h"
#include "ui/certificate_dialog.h"
#include "ui/key_prompt_dialog.h"

void wireUserInterface(CryptoContext& context) {
  // Stateless adapters: each call shows its own window.
  static DialogCertificateChooser chooser;
  static DialogKeyPrompt keyPrompt;
  context.chooser = &chooser;
  context.keyPrompt = &keyPrompt;
}
