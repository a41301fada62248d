// The process-wide certificate list and the key held while one signature is made.
#pragma once

#include <string>
#include <vector>

#include "certs/signing_fitness.h"
#include "platform/cryptoapi.h"

class CertificateChooser;
class KeyPrompt;
struct SignatureDisclosure;

struct CertificateEntry {
  std::string subjectName;      // the subject's simple display name
  std::string issuerName;       // the issuer's simple display name
  std::string serialText;       // upper-case hex, most significant byte first
  std::string certificateText;  // PEM text of the DER encoding
  SigningFitness fitness = {};  // whether it can sign now, whether it is qualified
};

// Whether the certificate list shows the certificate: only when its issuer name has a slash form.
bool appearsInCertificateList(PCCERT_CONTEXT certificate);

class CryptoContext {
 public:
  // The one context of the process.
  static CryptoContext& process();

  CryptoContext() = default;
  CryptoContext(const CryptoContext&) = delete;
  CryptoContext& operator=(const CryptoContext&) = delete;
  ~CryptoContext();

  // Rebuilds the list from the user's "MY" store, in the store's order. Result 0; 7 when
  // memory runs out; 12 when the store cannot be opened (the list is then empty). A
  // certificate whose issuer name has no slash form is left out.
  int listCertificates();

  // Gives back the key held for a signature, through the interface that holds it.
  void releaseKey();

  std::vector<CertificateEntry> certificates;
  DWORD keySpec = 0;  // CERT_NCRYPT_KEY_SPEC: keyProvider is an NCRYPT_KEY_HANDLE
  HCRYPTPROV keyProvider = 0;
  ALG_ID hashAlgorithm = CALG_SHA1;
  // How the user is asked: for a certificate, and by key providers for a password or PIN.
  // Wired by the plugin; null when nobody can be asked.
  CertificateChooser* chooser = nullptr;
  KeyPrompt* keyPrompt = nullptr;
  // While a signature is made: what it covers, for the windows that ask for consent to it.
  const SignatureDisclosure* disclosure = nullptr;
};

// Tells the windows that ask for consent what the signature covers, for this object's life.
class DisclosureScope {
 public:
  DisclosureScope(CryptoContext& context, const SignatureDisclosure& disclosure) : context(context) {
    context.disclosure = &disclosure;
  }
  DisclosureScope(const DisclosureScope&) = delete;
  DisclosureScope& operator=(const DisclosureScope&) = delete;
  ~DisclosureScope() { context.disclosure = nullptr; }

 private:
  CryptoContext& context;
};

// Makes a front end's windows the process context's way of asking, for this object's life.
class ProcessWindowsBinding {
 public:
  ProcessWindowsBinding(CertificateChooser& chooser, KeyPrompt& keyPrompt) {
    CryptoContext::process().chooser = &chooser;
    CryptoContext::process().keyPrompt = &keyPrompt;
  }
  ProcessWindowsBinding(const ProcessWindowsBinding&) = delete;
  ProcessWindowsBinding& operator=(const ProcessWindowsBinding&) = delete;
  ~ProcessWindowsBinding() {
    CryptoContext::process().chooser = nullptr;
    CryptoContext::process().keyPrompt = nullptr;
  }
};
