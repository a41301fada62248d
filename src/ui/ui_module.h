// What the toolkit's module (libovrel-sign-ui.so) offers a front end that loads it only when
// a window is first needed, so that signing without one maps no toolkit library. Its one
// exported symbol, ovrelSignUiModule, gives these entry points.
#pragma once

#include <string>

#include "certs/certificate_chooser.h"
#include "platform/linux/key_prompt.h"

class CryptoContext;

struct UiModule {
  // As CertificateChooser::showModal, naming the requesting page when it is not empty.
  int (*chooseCertificate)(const CryptoContext& context, const std::string& requestingOrigin,
                           std::string& chosenCertificateText);
  // As KeyPrompt::askSecret, naming the requesting page when it is not empty.
  KeyPrompt::Answer (*askSecret)(const KeyPromptRequest& request, const std::string& requestingOrigin,
                                 SecretBuffer& secret);
};

inline constexpr char kUiModuleFileName[] = "libovrel-sign-ui.so";
inline constexpr char kUiModuleEntryPoint[] = "ovrelSignUiModule";
