// A private key on a token, found by the CKA_ID of its certificate. Signing logs in to the
// token first: through the token's own PIN pad where it has one, otherwise with the PIN the
// user types at the key prompt.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/key_source.h"
#include "platform/linux/token_modules.h"

class TokenKeySource : public KeySource {
 public:
  // Null when the token is gone or holds no key object (private or public) with this CKA_ID.
  static std::unique_ptr<TokenKeySource> find(std::shared_ptr<TokenModules> modules, const TokenCertificate& certificate,
                                              std::string label);

  DWORD signDigest(const HashAlgorithm& hash, const unsigned char* digest, std::size_t digestLength,
                   KeyPrompt* prompt, std::vector<BYTE>& signature) override;

 private:
  TokenKeySource(std::shared_ptr<TokenModules> modules, const TokenCertificate& certificate, std::string label)
      : modules(std::move(modules)), module(certificate.module), slot(certificate.slot), id(certificate.id),
        label(std::move(label)) {}

  DWORD logIn(const TokenSession& session, KeyPrompt* prompt);
  DWORD signWithPrivateKey(const TokenSession& session, const HashAlgorithm& hash, const unsigned char* digest,
                           std::size_t digestLength, std::vector<BYTE>& signature);

  std::shared_ptr<TokenModules> modules;  // the module stays loaded while the key is held
  CK_FUNCTION_LIST* module;
  CK_SLOT_ID slot;
  std::vector<BYTE> id;
  std::string label;
};
