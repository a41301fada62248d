// A card reader with a PIN pad in front of a SoftHSM2 token, as a PKCS #11 module: the token
// reports CKF_PROTECTED_AUTHENTICATION_PATH, a login without a PIN is typed on the pad (here:
// the token's PIN at once), and the logins and signatures that touch the key are counted.
#pragma once

#include <string>

#include "platform/linux/token_modules.h"

class PinPadReader {
 public:
  PinPadReader();
  PinPadReader(const PinPadReader&) = delete;
  PinPadReader& operator=(const PinPadReader&) = delete;
  ~PinPadReader();

  bool loaded() const { return inner != nullptr; }
  CK_FUNCTION_LIST* functions() { return &standIn; }
  // The slot whose token carries `label`.
  bool slotOf(const std::string& label, CK_SLOT_ID& slot);

  int logins() const;
  int signatures() const;  // C_SignInit calls

 private:
  CK_FUNCTION_LIST* inner = nullptr;
  CK_FUNCTION_LIST standIn{};
};
