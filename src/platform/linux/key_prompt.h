// How a key's provider asks the user for the password or PIN that unlocks the key.
#pragma once

#include <functional>
#include <string>

#include "platform/linux/secret_buffer.h"

struct KeyPromptRequest {
  std::string keyLabel;  // what the user knows the key by, e.g. the certificate's subject
  bool isPin = false;    // a token's PIN rather than a key file's password
  bool retry = false;    // the previous secret was wrong
  int triesLeft = -1;    // as the token reports it, -1 when unknown
  bool signaturePin = false;  // the PIN of the key's signatures, where the card has one of its own
  bool fewTriesLeft = false;  // the card says so without a number (CKF_USER_PIN_COUNT_LOW)
};

// What a card says back that the user must act on before it signs again.
enum class KeyNotice {
  PinLocked,   // too many wrong PINs: the card issuer's tool unblocks it
  PinExpired,  // the PIN must be changed first
};

class KeyPrompt {
 public:
  enum class Answer { Entered, Cancelled };

  virtual Answer askSecret(const KeyPromptRequest& request, SecretBuffer& secret) = 0;

  // Asked right before a key that asked for no secret is used (a plain key file, a card whose
  // reader takes the PIN on its own keypad): whether the user allows it. A secret typed into
  // askSecret is that consent already.
  virtual bool allowsKeyUse(const std::string& keyLabel) = 0;

  // Tells the user what the key's card said, and waits until they have read it.
  virtual void tell(const std::string& keyLabel, KeyNotice notice) = 0;

  // Runs `waitForPad` (a login the reader's own keypad answers) with a window up that says to
  // enter the PIN there.
  virtual void whilePinPadAsks(const std::string& keyLabel, const std::function<void()>& waitForPad) = 0;

 protected:
  ~KeyPrompt() = default;
};
