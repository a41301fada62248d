#include "plugin/user_interface_wiring.h"

#include "certs/crypto_context.h"
#include "ui/lazy_user_interface.h"

void wireUserInterface(CryptoContext& context) {
  // Stateless adapters: each call shows its own window, the toolkit loaded with the first.
  static LazyCertificateChooser chooser;
  static LazyKeyPrompt keyPrompt;
  context.chooser = &chooser;
  context.keyPrompt = &keyPrompt;
}
