// What the toolkit's module (libovrel-sign-ui.so) offers a front end that loads it only when
// a window is first needed, so that signing without one maps no toolkit library. Its one
// exported symbol, ovrelSignUiModule, gives these entry points.
#pragma once

#include <string>

#include "certs/certificate_chooser.h"
#include "platform/linux/key_prompt.h"
#include "host/host_windows.h"

class CryptoContext;
struct SignatureDisclosure;

struct UiModule {
  // As CertificateChooser::showModal, naming the requesting page when it is not empty.
  int (*chooseCertificate)(const CryptoContext& context, const std::string& requestingOrigin,
                           std::string& chosenCertificateText);
  // As KeyPrompt::askSecret, naming the requesting page when it is not empty, and showing what
  // is signed when `disclosure` is not null.
  KeyPrompt::Answer (*askSecret)(const KeyPromptRequest& request, const std::string& requestingOrigin,
                                 const SignatureDisclosure* disclosure, SecretBuffer& secret);

  // As KeyPrompt::tell.
  void (*tellKeyNotice)(const std::string& keyLabel, KeyNotice notice);
  // As KeyPrompt::whilePinPadAsks, naming the requesting page and what is signed as askSecret does.
  void (*whilePinPadAsks)(const std::string& keyLabel, const std::string& requestingOrigin,
                          const SignatureDisclosure* disclosure, const std::function<void()>& waitForPad);

  // The host's: its one application, made with its first window and kept until
  // stopHostWindows, in which `pump` runs the host's work while a window is open; false where
  // no window can be shown.
  bool (*startHostWindows)(const EventPump& pump);
  void (*stopHostWindows)();
  // The confirmation of a signature, showing what it covers when `disclosure` is not null.
  bool (*confirmSignature)(const std::string& origin, RequestedSignature signature,
                           const SignatureDisclosure* disclosure);
  // Closes whatever window is open, as Cancel would.
  void (*closeWindows)();
};

inline constexpr char kUiModuleFileName[] = "libovrel-sign-ui.so";
inline constexpr char kUiModuleEntryPoint[] = "ovrelSignUiModule";
// Its version text, asked before the entry points are taken: a module of another version may
// lay them out otherwise.
inline constexpr char kUiModuleVersionSymbol[] = "ovrelSignUiModuleVersion";
