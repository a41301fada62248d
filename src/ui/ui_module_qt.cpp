// The Qt module's entry points: the plugin's and the host's windows behind the module interface.
#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <memory>

#include "ui/certificate_dialog.h"
#include "ui/key_prompt_dialog.h"
#include "ui/qt_call_scope.h"
#include "ui/signature_confirmation_dialog.h"
#include "ui/ui_module.h"
#include "version.h"

namespace {

// Each call builds a new chooser, so the requesting origin set here lasts only for this one modal
// show, and the chooser's return code goes back to the caller unchanged.
int chooseCertificate(const CryptoContext& context, const std::string& requestingOrigin, std::string& chosen) {
  DialogCertificateChooser chooser;
  chooser.requestingOrigin = requestingOrigin;
  return chooser.showModal(context, chosen);
}

KeyPrompt::Answer askSecret(const KeyPromptRequest& request, const std::string& requestingOrigin,
                            const SignatureDisclosure* disclosure, SecretBuffer& secret) {
  DialogKeyPrompt prompt;
  prompt.requestingOrigin = requestingOrigin;
  prompt.disclosure = disclosure;
  return prompt.askSecret(request, secret);
}

// A temporary prompt with no origin or disclosure shows the notice for the key label and is gone
// after it.
void tellKeyNotice(const std::string& keyLabel, KeyNotice notice) { DialogKeyPrompt().tell(keyLabel, notice); }

void whilePinPadAsks(const std::string& keyLabel, const std::string& requestingOrigin,
                     const SignatureDisclosure* disclosure, const std::function<void()>& waitForPad) {
  DialogKeyPrompt prompt;
  prompt.requestingOrigin = requestingOrigin;
  prompt.disclosure = disclosure;
  prompt.whilePinPadAsks(keyLabel, waitForPad);
}

// QApplication keeps references to argc and argv for as long as it lives, so they sit at namespace
// scope and not on the stack of startHostWindows.
int hostArgc = 1;
char hostName[] = "ovrel-sign-host";
char* hostArgv[] = {hostName, nullptr};
std::unique_ptr<QApplication> hostApplication;

// An application object the process already has is reused. One is created only when none exists,
// and without a display the call returns false. Either way the pump's wake descriptor is watched,
// and each time it turns readable pump.run gets the pump's context on the Qt event loop.
bool startHostWindows(const EventPump& pump) {
  if (QApplication::instance() == nullptr) {
    if (!qtDisplayAvailable()) return false;
    hostApplication = std::make_unique<QApplication>(hostArgc, hostArgv);
    QGuiApplication::setQuitOnLastWindowClosed(false);  // the host outlives each window
  }
  // The notifier is parented to the application, so it is deleted together with it.
  auto* notifier = new QSocketNotifier(pump.wakeDescriptor, QSocketNotifier::Read, QApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [pump] { pump.run(pump.context); });
  return true;
}

// Only an application this module created is destroyed; one that already existed is left running.
void stopHostWindows() { hostApplication.reset(); }

// Rejects every dialog shown, as Cancel would; a message box inside the certificate dialog goes too.
void closeWindows() {
  if (QApplication::instance() == nullptr) return;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible()) dialog->reject();
  }
}

const UiModule kModule = {chooseCertificate, askSecret,        tellKeyNotice, whilePinPadAsks,
                          startHostWindows,  stopHostWindows,  confirmSignature, closeWindows};

}  // namespace

// The address of a namespace-scope table is returned, so it stays valid for as long as the library
// is loaded.
extern "C" __attribute__((visibility("default"))) const UiModule* ovrelSignUiModule() { return &kModule; }

extern "C" __attribute__((visibility("default"))) const char* ovrelSignUiModuleVersion() { return versionText; }
