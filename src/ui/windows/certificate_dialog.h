// The certificate dialog as a Windows dialog resource: a report-view list of the certificate
// list's entries, OK and Cancel.
#pragma once

#include <string>

#include "certs/certificate_chooser.h"
#include "platform/cryptoapi.h"

class WindowsCertificateChooser : public CertificateChooser {
 public:
  int showModal(const CryptoContext& context, std::string& chosenCertificateText) override;

  // For the browser extension's host: the page that asks, named on lines of their own above
  // the list (OK and the list then take keys only a moment after the dialog shows), and the
  // browser's window the dialog belongs to. The plugin sets neither: dialog 201 as it is.
  std::string requestingOrigin;
  HWND owner = nullptr;
};
