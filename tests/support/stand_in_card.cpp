/*
 * Copies the function list of a SoftHSM2 module loaded through p11-kit and replaces its token
 * info, login, sign-init and sign entries, so a test sees the card behaviour its Kind asks for.
 * The replacements are plain C functions with no instance pointer, so they read the module, the
 * Kind and the counters from namespace-scope variables that the constructor sets. A second live
 * StandInCard would overwrite the first's module and Kind.
 */
#include "stand_in_card.h"

#include <p11-kit/p11-kit.h>

#include <algorithm>
#include <cstring>

#include "softhsm_token.h"

namespace {

// The module's functions are plain C: the one stand-in card of the process is reached through these.
CK_FUNCTION_LIST* token = nullptr;
StandInCard::Kind kind;
int loginCount = 0;
int wrongSignaturePinCount = 0;
int signInitCount = 0;
bool operationEnded = false;

// Logs in with the PIN that SoftHsmToken gave the token, whatever PIN the caller typed or left
// out.
CK_RV logInWithTheTokensPin(CK_SESSION_HANDLE session, CK_USER_TYPE user) {
  const char* pin = SoftHsmToken::kUserPin;
  return token->C_Login(session, user, reinterpret_cast<CK_UTF8CHAR_PTR>(const_cast<char*>(pin)),
                        static_cast<CK_ULONG>(std::strlen(pin)));
}

CK_RV cardTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO_PTR info) {
  const CK_RV result = token->C_GetTokenInfo(slot, info);
  // Flags are added only to a successful answer; a failing call passes through unchanged.
  if (result == CKR_OK && kind.pinPad) info->flags |= CKF_PROTECTED_AUTHENTICATION_PATH;
  if (result == CKR_OK && kind.fewTriesLeft) info->flags |= CKF_USER_PIN_COUNT_LOW;
  if (result == CKR_OK && kind.pinLocked) info->flags |= CKF_USER_PIN_LOCKED;
  if (result == CKR_OK && kind.cardSerial != nullptr) {
    // serialNumber is a fixed-width, space-padded field with no null terminator: it is blanked
    // first, then the serial is copied and cut to the field's width.
    std::memset(info->serialNumber, ' ', sizeof info->serialNumber);
    std::memcpy(info->serialNumber, kind.cardSerial, std::min(std::strlen(kind.cardSerial), sizeof info->serialNumber));
  }
  return result;
}

CK_RV cardLogin(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR_PTR pin, CK_ULONG length) {
  // Counted before any check, so refused and expired logins count too.
  ++loginCount;
  if (user == CKU_USER && kind.pinExpired) return CKR_PIN_EXPIRED;
  // A null PIN asks for the pad to take it; without a pad it is refused as bad arguments.
  if (pin == nullptr) return kind.pinPad ? logInWithTheTokensPin(session, user) : CKR_ARGUMENTS_BAD;
  if (user == CKU_CONTEXT_SPECIFIC && kind.signaturePin != nullptr) {
    // The given PIN is compared by its length, not as a null-terminated string; a match then logs
    // in with the token's own PIN.
    if (std::string(reinterpret_cast<const char*>(pin), length) != kind.signaturePin) {
      ++wrongSignaturePinCount;
      return CKR_PIN_INCORRECT;
    }
    return logInWithTheTokensPin(session, user);
  }
  return token->C_Login(session, user, pin, length);
}

CK_RV cardSign(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG length, CK_BYTE_PTR signature,
               CK_ULONG_PTR signatureLength) {
  if (kind.signRefusal != CKR_OK) return kind.signRefusal;
  // Once a size query has ended the operation, C_Sign fails until the next C_SignInit clears the
  // flag.
  if (kind.oneSignCall && operationEnded) return CKR_OPERATION_NOT_INITIALIZED;
  if (kind.oneSignCall && signature == nullptr) {
    operationEnded = true;  // as such modules do after a call that only asks the size
    return token->C_Sign(session, data, length, nullptr, signatureLength);
  }
  return token->C_Sign(session, data, length, signature, signatureLength);
}

CK_RV countedSignInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE key) {
  ++signInitCount;
  operationEnded = false;
  return token->C_SignInit(session, mechanism, key);
}

}  // namespace

StandInCard::StandInCard(Kind cardKind) {
  inner = p11_kit_module_load(SoftHsmToken::kModule, 0);
  if (inner == nullptr || p11_kit_module_initialize(inner) != CKR_OK) return;
  token = inner;
  kind = cardKind;
  loginCount = wrongSignaturePinCount = signInitCount = 0;
  // Every entry not replaced below still points at the real module.
  standIn = *inner;
  standIn.C_GetTokenInfo = cardTokenInfo;
  standIn.C_Login = cardLogin;
  standIn.C_SignInit = countedSignInit;
  standIn.C_Sign = cardSign;
}

StandInCard::~StandInCard() {
  if (inner == nullptr) return;
  p11_kit_module_finalize(inner);
  p11_kit_module_release(inner);
  token = nullptr;
}

bool StandInCard::slotOf(const std::string& label, CK_SLOT_ID& slot) { return slotOfToken(&standIn, label, slot); }

int StandInCard::logins() const { return loginCount; }
int StandInCard::wrongSignaturePins() const { return wrongSignaturePinCount; }
int StandInCard::signatures() const { return signInitCount; }
