// Serves the page methods to the browser extension: the requesting origin shown in the
// plugin's own windows, the rule that a page signs only with a certificate chosen for it, and
// the very answer text the plugin's methods give.
#pragma once

#include <string>

#include "host/host_messages.h"
#include "host/origin_consent.h"
#include "methods/page_methods.h"
#include "ui/certificate_dialog.h"
#include "ui/key_prompt_dialog.h"

class HostSession {
 public:
  // Wires the host's windows into the process's certificate context.
  HostSession();

  // The answer text for the request; false with the error for a page the API is not served to.
  bool serve(HostRequest& request, std::string& answerText, MessageError& error);

 private:
  std::string sign(HostRequest& request);
  void showOrigin(const std::string& origin);

  PageMethods methods;
  OriginConsent consent;
  DialogCertificateChooser chooser;
  DialogKeyPrompt keyPrompt;
};
