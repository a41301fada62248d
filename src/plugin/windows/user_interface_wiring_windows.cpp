#include "plugin/user_interface_wiring.h"

#include "certs/crypto_context.h"
#include "ui/windows/certificate_dialog.h"

// The key's own prompts (a card's PIN) come from its cryptographic provider.
void wireUserInterface(CryptoContext& context) {
  static WindowsCertificateChooser chooser;
  context.chooser = &chooser;
}
