// A software token made at test time: SoftHSM2 with its token directory under the test's
// own root, reached through p11-kit's system-wide module registration.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/token_modules.h"
#include "test_pki.h"

// The slot whose token carries `label`.
bool slotOfToken(CK_FUNCTION_LIST* module, const std::string& label, CK_SLOT_ID& slot);

class SoftHsmToken {
 public:
  static constexpr const char* kUserPin = "1234";
  static constexpr const char* kModule = "/usr/lib/softhsm/libsofthsm2.so";

  // Points SoftHSM2 at `root`/tokens and initialises one token with `label`.
  bool create(const std::filesystem::path& root, const std::string& label);

  // Puts the certificate (and the key, when given) on the token under CKA_ID `id` (hex digits).
  bool put(X509* certificate, EVP_PKEY* key, const std::string& id);

  // Puts `key` on the token under `id` marked CKA_ALWAYS_AUTHENTICATE, as a qualified signature
  // key is: every signature needs a login of its own. The mark can only be given when the key
  // object is made.
  bool putKeyAskingAtEverySignature(EVP_PKEY* key, const std::string& id);

 private:
  bool run(const std::string& command) const;
  bool putCertificate(std::vector<unsigned char> der, std::vector<unsigned char> subject, const std::string& id) const;
  // Runs `change` in a logged-in read-write session on the token.
  bool withSession(const std::function<bool(CK_FUNCTION_LIST*, CK_SESSION_HANDLE)>& change) const;

  std::filesystem::path root;
  std::string label;
};
