// The window in which the user confirms a signature that a page asked for, when the key itself
// asks for nothing: the page's origin, what is signed as, "Podpisz" (Return) and "Anuluj"
// (Escape, the close box).
#pragma once

#include <QDialog>
#include <string>

#include "ui/host_windows.h"

class SignatureConfirmationDialog : public QDialog {
 public:
  SignatureConfirmationDialog(const std::string& requestingOrigin, RequestedSignature signature);
};

// Whether the user confirmed; false when no window could be shown.
bool confirmSignature(const std::string& requestingOrigin, RequestedSignature signature);
