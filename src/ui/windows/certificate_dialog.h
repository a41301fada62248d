// The certificate dialog as a Windows dialog resource: a report-view list of the certificate
// list's entries, OK and Cancel.
#pragma once

#include "certs/certificate_chooser.h"

class WindowsCertificateChooser : public CertificateChooser {
 public:
  int showModal(const CryptoContext& context, std::string& chosenCertificateText) override;
};
