// The window in which the user confirms a signature that a page asked for, when the key itself
// asks for nothing: the page's origin, what is signed as, "Podpisz" and "Anuluj" (Escape, the
// close box). No button is the default and none has the focus when it shows: Return signs only
// once the user has moved to "Podpisz".
#pragma once

#include <QDialog>
#include <string>

#include "certs/signature_disclosure.h"
#include "host/host_windows.h"

class QPushButton;

class SignatureConfirmationDialog : public QDialog {
 public:
  SignatureConfirmationDialog(const std::string& requestingOrigin, RequestedSignature signature,
                              const SignatureDisclosure* disclosure);

  void setVisible(bool visible) override;

 private:
  QPushButton* signButton;
  QPushButton* cancelButton;
};

// Whether the user confirmed; false when no window could be shown. What is signed is shown
// when `disclosure` is not null.
bool confirmSignature(const std::string& requestingOrigin, RequestedSignature signature,
                      const SignatureDisclosure* disclosure = nullptr);
