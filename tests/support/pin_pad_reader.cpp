/*
 * Loads the SoftHSM module through p11-kit and builds a copy of its function list with three
 * entries replaced, so users of functions() see a reader with a protected authentication path. The
 * replacements reach the real module through the file-level token pointer and raise file-level
 * counters, so every instance shares them. The constructor resets the counts; the destructor
 * finalizes and releases the module.
 */
#include "pin_pad_reader.h"

#include <p11-kit/p11-kit.h>

#include <cstring>

#include "softhsm_token.h"

namespace {

// The module's functions are plain C: the one reader of the process is reached through these.
CK_FUNCTION_LIST* token = nullptr;
int loginCount = 0;
int signInitCount = 0;

CK_RV padTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO_PTR info) {
  const CK_RV result = token->C_GetTokenInfo(slot, info);
  // The flag is added only when the real call succeeded, so a failing slot reports its error
  // unchanged.
  if (result == CKR_OK) info->flags |= CKF_PROTECTED_AUTHENTICATION_PATH;
  return result;
}

CK_RV padLogin(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR_PTR pin, CK_ULONG length) {
  ++loginCount;
  // A caller that supplies a PIN is forwarded as it is; a null PIN, as used with a protected path,
  // logs in with the token's user PIN as if it were typed on the pad.
  if (pin != nullptr) return token->C_Login(session, user, pin, length);
  const char* typedOnThePad = SoftHsmToken::kUserPin;
  return token->C_Login(session, user, reinterpret_cast<CK_UTF8CHAR_PTR>(const_cast<char*>(typedOnThePad)),
                        static_cast<CK_ULONG>(std::strlen(typedOnThePad)));
}

CK_RV countedSignInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE key) {
  ++signInitCount;
  return token->C_SignInit(session, mechanism, key);
}

}  // namespace

PinPadReader::PinPadReader() {
  inner = p11_kit_module_load(SoftHsmToken::kModule, 0);
  // When loading fails, loaded() is false and standIn stays all zero.
  if (inner == nullptr || p11_kit_module_initialize(inner) != CKR_OK) return;
  token = inner;
  loginCount = signInitCount = 0;
  // The whole list is copied, so every entry not replaced below goes straight to the module.
  standIn = *inner;
  standIn.C_GetTokenInfo = padTokenInfo;
  standIn.C_Login = padLogin;
  standIn.C_SignInit = countedSignInit;
}

PinPadReader::~PinPadReader() {
  if (inner == nullptr) return;
  p11_kit_module_finalize(inner);
  p11_kit_module_release(inner);
  token = nullptr;
}

// The search goes through standIn, so token information passes through padTokenInfo; only the
// flags differ, and the label still matches.
bool PinPadReader::slotOf(const std::string& label, CK_SLOT_ID& slot) { return slotOfToken(&standIn, label, slot); }

int PinPadReader::logins() const { return loginCount; }
int PinPadReader::signatures() const { return signInitCount; }
