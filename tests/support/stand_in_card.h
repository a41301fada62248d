// A card as a PKCS #11 module in front of a SoftHSM2 token, for what SoftHSM cannot show: a
// reader with a PIN pad (the token reports CKF_PROTECTED_AUTHENTICATION_PATH, and a login
// without a PIN is typed on the pad: here the token's PIN at once), a signature PIN of its own
// (the login for one signature takes only that PIN), what a card says back (few tries left, a
// locked or expired PIN, the card taken out while it signs), one card shown as several slots.
// It counts what touches the key.
#pragma once

#include <string>

#include "platform/linux/token_modules.h"

class StandInCard {
 public:
  struct Kind {
    bool pinPad = false;
    const char* signaturePin = nullptr;  // none: the user's PIN serves signatures too
    bool fewTriesLeft = false;           // the token reports CKF_USER_PIN_COUNT_LOW
    bool pinLocked = false;              // the token reports CKF_USER_PIN_LOCKED
    bool pinExpired = false;             // the user's login answers CKR_PIN_EXPIRED
    CK_RV signRefusal = CKR_OK;          // what C_Sign answers instead (the card taken out: CKR_DEVICE_REMOVED, …)
    bool oneSignCall = false;            // a C_Sign that only asks the size ends the operation
    const char* cardSerial = nullptr;    // every token reports it: one card shown as a slot per PIN
  };

  explicit StandInCard(Kind kind);
  StandInCard(const StandInCard&) = delete;
  StandInCard& operator=(const StandInCard&) = delete;
  ~StandInCard();

  bool loaded() const { return inner != nullptr; }
  CK_FUNCTION_LIST* functions() { return &standIn; }
  // The slot whose token carries `label`.
  bool slotOf(const std::string& label, CK_SLOT_ID& slot);

  int logins() const;             // C_Login calls, of every kind
  int wrongSignaturePins() const;  // logins for a signature refused
  int signatures() const;          // C_SignInit calls

 private:
  CK_FUNCTION_LIST* inner = nullptr;
  CK_FUNCTION_LIST standIn{};
};
