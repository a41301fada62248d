// A private key on a token (or on another slot of the same card), found by the CKA_ID of its
// certificate. Signing logs in to the token first: through the token's own PIN pad where it
// has one, otherwise with the PIN the user types at the key prompt. A key marked CKA_ALWAYS_AUTHENTICATE (a qualified signature
// key) is unlocked again for its one signature, with the same PIN.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/key_prompt.h"
#include "platform/linux/key_source.h"
#include "platform/linux/secret_buffer.h"
#include "platform/linux/token_modules.h"

class TokenKeySource : public KeySource {
 public:
  // Null when the token is gone or neither it nor another slot of its card holds a key object
  // (private or public) with this CKA_ID.
  // `signatureBytes`: the size of the key's signatures, from its certificate.
  static std::unique_ptr<TokenKeySource> find(std::shared_ptr<TokenModules> modules, const TokenCertificate& certificate,
                                              std::string label, std::size_t signatureBytes);

  DWORD signDigest(const HashAlgorithm& hash, const unsigned char* digest, std::size_t digestLength,
                   KeyPrompt* prompt, std::vector<BYTE>& signature) override;

 private:
  // How the user logged in: with the PIN typed (kept for the signature's own login) or on the
  // pad; and the token's serial number.
  struct Login {
    SecretBuffer pin;
    bool onPinPad = false;
    std::string serial;
  };

  TokenKeySource(std::shared_ptr<TokenModules> modules, const TokenCertificate& certificate, CK_SLOT_ID keySlot,
                 std::string label, std::size_t signatureBytes)
      : modules(std::move(modules)), module(certificate.module), slot(keySlot), id(certificate.id),
        label(std::move(label)), signatureBytes(signatureBytes) {}

  DWORD logIn(const TokenSession& session, KeyPrompt* prompt, Login& login);
  // A login the reader's keypad answers, with the window that says so up meanwhile.
  CK_RV logInOnThePad(const TokenSession& session, KeyPrompt* prompt, CK_USER_TYPE user) const;
  // `error`, once the user has been told what the card said.
  DWORD told(KeyPrompt* prompt, KeyNotice notice, DWORD error) const;
  DWORD signWithPrivateKey(const TokenSession& session, const HashAlgorithm& hash, const unsigned char* digest,
                           std::size_t digestLength, KeyPrompt* prompt, const Login& login,
                           std::vector<BYTE>& signature);
  DWORD logInForTheSignature(const TokenSession& session, KeyPrompt* prompt, const Login& login);
  DWORD askSignaturePin(const TokenSession& session, KeyPrompt* prompt);

  std::shared_ptr<TokenModules> modules;  // the module stays loaded while the key is held
  CK_FUNCTION_LIST* module;
  CK_SLOT_ID slot;  // the key's, where the user logs in
  std::vector<BYTE> id;
  std::string label;
  std::size_t signatureBytes;
};
