#include "ui/lazy_user_interface.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

#include "certs/crypto_context.h"
#include "platform/support_log.h"
#include "ui/ui_module.h"
#include "version.h"

namespace {

using ModuleEntryPoint = const UiModule* (*)();
using ModuleVersion = const char* (*)();

// Why no module was loaded, for the support log of every call that wanted a window.
std::string whyNoModule = "no windows' module found";

// The folder of the library or program this code is linked into.
std::filesystem::path ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&loadedUiModule), &info) == 0 || info.dli_fname == nullptr) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

// Only a module of this very version is used: one left from another installation would lay
// its entry points out otherwise.
const UiModule* moduleOfThisVersion(void* module, const std::filesystem::path& file) {
  const auto version = reinterpret_cast<ModuleVersion>(dlsym(module, kUiModuleVersionSymbol));
  const std::string found = version != nullptr ? version() : "unknown";
  if (found != versionText) {
    whyNoModule = "the windows' module " + file.string() + " is version " + found + ", not " + versionText;
    return nullptr;
  }
  const auto entry = reinterpret_cast<ModuleEntryPoint>(dlsym(module, kUiModuleEntryPoint));
  return entry != nullptr ? entry() : nullptr;
}

const UiModule* loadModule() {
  for (const std::filesystem::path& folder : {ownFolder(), std::filesystem::path(OVREL_UI_MODULE_DIR)}) {
    const std::filesystem::path file = folder / kUiModuleFileName;
    // Kept loaded for the process's life: the toolkit does not survive being unloaded.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) continue;
    if (const UiModule* loaded = moduleOfThisVersion(module, file)) return loaded;
  }
  return nullptr;
}

std::atomic<const UiModule*> moduleLoaded{nullptr};

}  // namespace

const UiModule* loadedUiModule() {
  static std::once_flag once;
  std::call_once(once, [] { moduleLoaded = loadModule(); });
  if (moduleLoaded == nullptr) noteSupportReason(whyNoModule);
  return moduleLoaded;
}

const UiModule* uiModuleIfLoaded() { return moduleLoaded; }

// What the signature being made covers, where the windows confirm it (the host's).
const SignatureDisclosure* LazyKeyPrompt::disclosed() const {
  return confirming ? CryptoContext::process().disclosure : nullptr;
}

int LazyCertificateChooser::showModal(const CryptoContext& context, std::string& chosenCertificateText) {
  const UiModule* module = loadedUiModule();
  return module != nullptr ? module->chooseCertificate(context, requestingOrigin, chosenCertificateText) : kNotShown;
}

KeyPrompt::Answer LazyKeyPrompt::askSecret(const KeyPromptRequest& request, SecretBuffer& secret) {
  const UiModule* module = loadedUiModule();
  return module != nullptr ? module->askSecret(request, requestingOrigin, disclosed(), secret) : Answer::Cancelled;
}

bool LazyKeyPrompt::allowsKeyUse(const std::string&) {
  if (!confirming) return true;
  const UiModule* module = loadedUiModule();
  return module != nullptr && module->confirmSignature(requestingOrigin, *confirming, disclosed());
}

void LazyKeyPrompt::tell(const std::string& keyLabel, KeyNotice notice) {
  if (const UiModule* module = loadedUiModule()) module->tellKeyNotice(keyLabel, notice);
}

void LazyKeyPrompt::whilePinPadAsks(const std::string& keyLabel, const std::function<void()>& waitForPad) {
  const UiModule* module = loadedUiModule();
  if (module == nullptr) return waitForPad();
  module->whilePinPadAsks(keyLabel, requestingOrigin, disclosed(), waitForPad);
}
