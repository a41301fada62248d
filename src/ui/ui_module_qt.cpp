// The Qt module's entry points: the plugin's windows behind the module interface.
#include "ui/certificate_dialog.h"
#include "ui/key_prompt_dialog.h"
#include "ui/ui_module.h"

namespace {

int chooseCertificate(const CryptoContext& context, const std::string& requestingOrigin, std::string& chosen) {
  DialogCertificateChooser chooser;
  chooser.requestingOrigin = requestingOrigin;
  return chooser.showModal(context, chosen);
}

KeyPrompt::Answer askSecret(const KeyPromptRequest& request, const std::string& requestingOrigin,
                            SecretBuffer& secret) {
  DialogKeyPrompt prompt;
  prompt.requestingOrigin = requestingOrigin;
  return prompt.askSecret(request, secret);
}

const UiModule kModule = {chooseCertificate, askSecret};

}  // namespace

extern "C" __attribute__((visibility("default"))) const UiModule* ovrelSignUiModule() { return &kModule; }
