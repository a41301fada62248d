// A certificate store of the test's own in a fresh temporary directory, with the key prompt
// the test scripts. The directory goes away with the fixture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "certs/crypto_context.h"
#include "certs/signature_disclosure.h"
#include "platform/linux/key_prompt.h"
#include "test_pki.h"

class ScriptedPrompt : public KeyPrompt {
 public:
  // Each answer is a password, or nullptr for Cancel. Past the script: Cancel.
  std::vector<const char*> answers;
  std::vector<KeyPromptRequest> requests;
  // Whether a key that asks for nothing may be used, the keys that asked so, and what each
  // signature covered as the windows are told it (its text: the first kDisclosedText bytes).
  bool allowsUse = true;
  std::vector<std::string> useAskedFor;
  std::vector<SignatureDisclosure> disclosures;
  static constexpr std::size_t kDisclosedText = 4096;

  Answer askSecret(const KeyPromptRequest& request, SecretBuffer& secret) override {
    requests.push_back(request);
    const std::size_t index = requests.size() - 1;
    if (index >= answers.size() || answers[index] == nullptr) return Answer::Cancelled;
    secret.assign(answers[index]);
    return Answer::Entered;
  }

  std::vector<KeyNotice> notices;
  void tell(const std::string&, KeyNotice notice) override { notices.push_back(notice); }

  int pinPadWindows = 0;
  void whilePinPadAsks(const std::string&, const std::function<void()>& waitForPad) override {
    ++pinPadWindows;
    waitForPad();
  }

  bool allowsKeyUse(const std::string& keyLabel) override {
    useAskedFor.push_back(keyLabel);
    if (const SignatureDisclosure* disclosed = CryptoContext::process().disclosure) {
      SignatureDisclosure copy = *disclosed;
      const DisclosedText text = copy.text(kDisclosedText);
      copy.text = [text](std::size_t) { return text; };
      disclosures.push_back(std::move(copy));
    }
    return allowsUse;
  }
};

// Members are public so that tables of cases can arrange the store.
class TemporaryStore : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Puts NAME.crt (and NAME.key when a key is given) into the store.
  void addCertificate(const std::string& name, X509* certificate);
  void addKey(const std::string& name, EVP_PKEY* key, const char* password = nullptr);

  // A signer certificate issued by the shared test CA, with the shared 2048-bit key.
  X509Ptr signerCertificate(const DistinguishedName& subject, std::vector<uint8_t> serial = {0x01});

  std::filesystem::path root;
  std::filesystem::path store;
  X509Ptr authority;
  ScriptedPrompt prompt;
};
