#include "platform/linux/token_key_source.h"

#include "platform/linux/key_prompt.h"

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

}  // namespace

std::unique_ptr<TokenKeySource> TokenKeySource::find(std::shared_ptr<TokenModules> modules,
                                                     const TokenCertificate& certificate, std::string label) {
  TokenSession session(certificate.module, certificate.slot);
  if (!session.isOpen() || certificate.id.empty()) return nullptr;
  // A private key is often hidden until login; its public half shows the pair is there.
  if (keysWithId(session, CKO_PRIVATE_KEY, certificate.id).empty() &&
      keysWithId(session, CKO_PUBLIC_KEY, certificate.id).empty()) {
    return nullptr;
  }
  return std::unique_ptr<TokenKeySource>(new TokenKeySource(std::move(modules), certificate, std::move(label)));
}

DWORD TokenKeySource::logIn(const TokenSession& session, KeyPrompt* prompt) {
  CK_TOKEN_INFO token{};
  if (module->C_GetTokenInfo(slot, &token) != CKR_OK) return NTE_FAIL;
  if ((token.flags & CKF_PROTECTED_AUTHENTICATION_PATH) != 0) {
    if (prompt != nullptr && !prompt->allowsKeyUse(label)) return SCARD_W_CANCELLED_BY_USER;
    const CK_RV result = module->C_Login(session.handle(), CKU_USER, nullptr, 0);
    return result == CKR_OK || result == CKR_USER_ALREADY_LOGGED_IN ? 0 : NTE_FAIL;
  }
  if (prompt == nullptr) return NTE_FAIL;
  SecretBuffer pin;
  for (bool retry = false;; retry = true) {
    if ((token.flags & CKF_USER_PIN_LOCKED) != 0) return SCARD_W_CHV_BLOCKED;
    const int triesLeft = (token.flags & CKF_USER_PIN_FINAL_TRY) != 0 ? 1 : -1;
    if (prompt->askSecret({label, true, retry, triesLeft}, pin) == KeyPrompt::Answer::Cancelled) {
      return SCARD_W_CANCELLED_BY_USER;
    }
    const CK_RV result = module->C_Login(session.handle(), CKU_USER,
                                         reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(pin.data())),
                                         static_cast<CK_ULONG>(pin.size()));
    pin.clear();
    if (result == CKR_OK || result == CKR_USER_ALREADY_LOGGED_IN) return 0;
    if (result == CKR_PIN_LOCKED) return SCARD_W_CHV_BLOCKED;
    if (!pinWrong(result) || module->C_GetTokenInfo(slot, &token) != CKR_OK) return NTE_FAIL;
  }
}

// CKM_RSA_PKCS signs the DigestInfo as given; CKM_ECDSA signs the bare digest and gives r and s
// of the order's length each.
DWORD TokenKeySource::signWithPrivateKey(const TokenSession& session, const HashAlgorithm& hash,
                                         const unsigned char* digest, std::size_t digestLength,
                                         std::vector<BYTE>& signature) {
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
  CK_ULONG length = 0;
  if (module->C_SignInit(session.handle(), &mechanism, keys.front()) != CKR_OK ||
      module->C_Sign(session.handle(), input.data(), static_cast<CK_ULONG>(input.size()), nullptr, &length) !=
          CKR_OK) {
    return NTE_FAIL;
  }
  signature.resize(length);
  if (module->C_Sign(session.handle(), input.data(), static_cast<CK_ULONG>(input.size()), signature.data(),
                     &length) != CKR_OK) {
    return NTE_FAIL;
  }
  signature.resize(length);
  return 0;
}

DWORD TokenKeySource::signDigest(const HashAlgorithm& hash, const unsigned char* digest, std::size_t digestLength,
                                 KeyPrompt* prompt, std::vector<BYTE>& signature) {
  TokenSession session(module, slot);
  if (!session.isOpen()) return NTE_FAIL;  // the token was taken out
  if (const DWORD error = logIn(session, prompt); error != 0) return error;
  const DWORD result = signWithPrivateKey(session, hash, digest, digestLength, signature);
  module->C_Logout(session.handle());
  return result;
}
