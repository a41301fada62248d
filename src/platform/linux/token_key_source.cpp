#include "platform/linux/token_key_source.h"

#include <optional>

#include "platform/linux/key_prompt.h"
#include "platform/linux/pkcs11_result_names.h"
#include "platform/linux/store_cache.h"
#include "platform/support_log.h"

namespace {

std::vector<CK_OBJECT_HANDLE> keysWithId(const TokenSession& session, CK_OBJECT_CLASS keyClass,
                                         const std::vector<BYTE>& id) {
  CK_ATTRIBUTE wanted[] = {{CKA_CLASS, &keyClass, sizeof keyClass},
                           {CKA_ID, const_cast<BYTE*>(id.data()), static_cast<CK_ULONG>(id.size())}};
  return session.find(wanted, 2, 1);
}

bool pinWrong(CK_RV result) {
  return result == CKR_PIN_INCORRECT || result == CKR_PIN_INVALID || result == CKR_PIN_LEN_RANGE;
}

bool loggedIn(CK_RV result) { return result == CKR_OK || result == CKR_USER_ALREADY_LOGGED_IN; }

CK_RV logInWith(const TokenSession& session, CK_USER_TYPE user, const SecretBuffer& pin) {
  return notedPkcs11Result(
      "C_Login", session.functions()->C_Login(session.handle(), user,
                                              reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(pin.data())),
                                              static_cast<CK_ULONG>(pin.size())));
}

// A refused login as the system reports it.
DWORD loginError(CK_RV result) {
  return pinWrong(result) ? SCARD_W_WRONG_CHV : result == CKR_PIN_LOCKED ? SCARD_W_CHV_BLOCKED : NTE_FAIL;
}

// The slot whose token holds the key: the certificate's own, else another slot of the same card
// (one per PIN). A private key is often hidden until login: a visible one counts first, then
// its public half, which shows the pair is there.
std::optional<CK_SLOT_ID> slotOfKey(CK_FUNCTION_LIST* module, CK_SLOT_ID certificateSlot, const std::vector<BYTE>& id) {
  std::vector<CK_SLOT_ID> slots = otherSlotsOfTheCard(module, certificateSlot);
  slots.insert(slots.begin(), certificateSlot);
  for (CK_OBJECT_CLASS keyClass : {CKO_PRIVATE_KEY, CKO_PUBLIC_KEY}) {
    for (CK_SLOT_ID slot : slots) {
      const TokenSession session(module, slot);
      if (session.isOpen() && !keysWithId(session, keyClass, id).empty()) return slot;
    }
  }
  return std::nullopt;
}

bool alwaysAuthenticates(const TokenSession& session, CK_OBJECT_HANDLE key) {
  CK_BBOOL always = CK_FALSE;
  CK_ATTRIBUTE attribute{CKA_ALWAYS_AUTHENTICATE, &always, sizeof always};
  return session.functions()->C_GetAttributeValue(session.handle(), key, &attribute, 1) == CKR_OK && always == CK_TRUE;
}

}  // namespace

std::unique_ptr<TokenKeySource> TokenKeySource::find(std::shared_ptr<TokenModules> modules,
                                                     const TokenCertificate& certificate, std::string label,
                                                     std::size_t signatureBytes) {
  if (certificate.id.empty()) return nullptr;
  const std::optional<CK_SLOT_ID> keySlot = slotOfKey(certificate.module, certificate.slot, certificate.id);
  if (!keySlot) return nullptr;
  return std::unique_ptr<TokenKeySource>(
      new TokenKeySource(std::move(modules), certificate, *keySlot, std::move(label), signatureBytes));
}

CK_RV TokenKeySource::logInOnThePad(const TokenSession& session, KeyPrompt* prompt, CK_USER_TYPE user) const {
  CK_RV result = CKR_FUNCTION_FAILED;
  const auto waitForPad = [&] { result = notedPkcs11Result("C_Login", module->C_Login(session.handle(), user, nullptr, 0)); };
  if (prompt != nullptr) {
    prompt->whilePinPadAsks(label, waitForPad);
  } else {
    waitForPad();
  }
  return result;
}

DWORD TokenKeySource::told(KeyPrompt* prompt, KeyNotice notice, DWORD error) const {
  prompt->tell(label, notice);
  return error;
}

DWORD TokenKeySource::logIn(const TokenSession& session, KeyPrompt* prompt, Login& login) {
  CK_TOKEN_INFO token{};
  if (module->C_GetTokenInfo(slot, &token) != CKR_OK) return NTE_FAIL;
  login.serial = tokenSerial(module, slot);
  if ((token.flags & CKF_PROTECTED_AUTHENTICATION_PATH) != 0) {
    if (prompt != nullptr && !prompt->allowsKeyUse(label)) return SCARD_W_CANCELLED_BY_USER;
    login.onPinPad = true;
    return loggedIn(logInOnThePad(session, prompt, CKU_USER)) ? 0 : NTE_FAIL;
  }
  if (prompt == nullptr) return NTE_FAIL;
  for (bool retry = false;; retry = true) {
    if ((token.flags & CKF_USER_PIN_LOCKED) != 0) return told(prompt, KeyNotice::PinLocked, SCARD_W_CHV_BLOCKED);
    const int triesLeft = (token.flags & CKF_USER_PIN_FINAL_TRY) != 0 ? 1 : -1;
    const bool fewTriesLeft = (token.flags & CKF_USER_PIN_COUNT_LOW) != 0;
    if (prompt->askSecret({label, true, retry, triesLeft, false, fewTriesLeft}, login.pin) ==
        KeyPrompt::Answer::Cancelled) {
      return SCARD_W_CANCELLED_BY_USER;
    }
    const CK_RV result = logInWith(session, CKU_USER, login.pin);
    if (loggedIn(result)) return 0;
    login.pin.clear();
    if (result == CKR_PIN_LOCKED) return told(prompt, KeyNotice::PinLocked, SCARD_W_CHV_BLOCKED);
    if (result == CKR_PIN_EXPIRED) return told(prompt, KeyNotice::PinExpired, NTE_FAIL);
    if (!pinWrong(result) || module->C_GetTokenInfo(slot, &token) != CKR_OK) return NTE_FAIL;
  }
}

// A key that asks for its PIN at every signature: the login for this one operation, after
// C_SignInit, with the PIN the user just typed (or on the pad). A card that turns that PIN away
// has a signature PIN of its own: the user is asked for it, now and from then on.
DWORD TokenKeySource::logInForTheSignature(const TokenSession& session, KeyPrompt* prompt, const Login& login) {
  if (login.onPinPad) {
    const CK_RV result = logInOnThePad(session, prompt, CKU_CONTEXT_SPECIFIC);
    return result == CKR_OK ? 0 : loginError(result);
  }
  SignaturePinTokens& separate = StoreCache::process().signaturePinTokens;
  if (!separate.known(login.serial)) {
    const CK_RV result = logInWith(session, CKU_CONTEXT_SPECIFIC, login.pin);
    if (!pinWrong(result)) return result == CKR_OK ? 0 : loginError(result);
    separate.remember(login.serial);
  }
  return askSignaturePin(session, prompt);
}

DWORD TokenKeySource::askSignaturePin(const TokenSession& session, KeyPrompt* prompt) {
  if (prompt == nullptr) return NTE_FAIL;
  SecretBuffer pin;
  for (bool retry = false;; retry = true) {
    if (prompt->askSecret({label, true, retry, -1, true}, pin) == KeyPrompt::Answer::Cancelled) {
      return SCARD_W_CANCELLED_BY_USER;
    }
    const CK_RV result = logInWith(session, CKU_CONTEXT_SPECIFIC, pin);
    pin.clear();
    if (result == CKR_OK) return 0;
    if (!pinWrong(result)) return loginError(result);
  }
}

// CKM_RSA_PKCS signs the DigestInfo as given; CKM_ECDSA signs the bare digest and gives r and s
// of the order's length each. C_Sign is called once, into room sized from the key: some
// modules end an always-authenticate operation after a first call that only asks the size.
DWORD TokenKeySource::signWithPrivateKey(const TokenSession& session, const HashAlgorithm& hash,
                                         const unsigned char* digest, std::size_t digestLength, KeyPrompt* prompt,
                                         const Login& login, std::vector<BYTE>& signature) {
  const std::vector<CK_OBJECT_HANDLE> keys = keysWithId(session, CKO_PRIVATE_KEY, id);
  if (keys.empty()) return NTE_FAIL;
  CK_KEY_TYPE keyType = 0;
  CK_ATTRIBUTE typeAttribute{CKA_KEY_TYPE, &keyType, sizeof keyType};
  if (module->C_GetAttributeValue(session.handle(), keys.front(), &typeAttribute, 1) != CKR_OK) return NTE_FAIL;
  std::vector<BYTE> input;
  if (keyType == CKK_RSA) input.assign(hash.digestInfoPrefix.begin(), hash.digestInfoPrefix.end());
  input.insert(input.end(), digest, digest + digestLength);
  CK_MECHANISM mechanism{keyType == CKK_RSA ? CKM_RSA_PKCS : CKM_ECDSA, nullptr, 0};
  if (keyType != CKK_RSA && keyType != CKK_EC) return NTE_BAD_ALGID;
  if (notedPkcs11Result("C_SignInit", module->C_SignInit(session.handle(), &mechanism, keys.front())) != CKR_OK) {
    return NTE_FAIL;
  }
  if (alwaysAuthenticates(session, keys.front())) {
    if (const DWORD error = logInForTheSignature(session, prompt, login); error != 0) return error;
  }
  signature.resize(signatureBytes);
  CK_ULONG length = static_cast<CK_ULONG>(signature.size());
  const auto signInto = [&] {
    return module->C_Sign(session.handle(), input.data(), static_cast<CK_ULONG>(input.size()), signature.data(), &length);
  };
  CK_RV result = signInto();
  if (result == CKR_BUFFER_TOO_SMALL) {  // the operation goes on, now told the size
    signature.resize(length);
    result = signInto();
  }
  if (notedPkcs11Result("C_Sign", result) != CKR_OK) return NTE_FAIL;
  signature.resize(length);
  return 0;
}

DWORD TokenKeySource::signDigest(const HashAlgorithm& hash, const unsigned char* digest, std::size_t digestLength,
                                 KeyPrompt* prompt, std::vector<BYTE>& signature) {
  TokenSession session(module, slot);
  if (!session.isOpen()) {  // the token was taken out
    noteSupportReason("C_OpenSession: the token is gone");
    return NTE_FAIL;
  }
  Login login;
  if (const DWORD error = logIn(session, prompt, login); error != 0) return error;
  const DWORD result = signWithPrivateKey(session, hash, digest, digestLength, prompt, login, signature);
  module->C_Logout(session.handle());
  return result;
}
