/*
 * Finds the X.509 certificates on the tokens of p11-kit's personal modules, and wraps module
 * loading and token sessions. tokenCertificates goes through each module that is not a
 * trust-policy one and each slot holding a token. It reads each certificate's value, its CKA_ID
 * and the token's label through a TokenSession that closes when the slot is done. A failed slot
 * listing marks the shared TokenModules as failed, so whoever holds them can load them again.
 */
#include "platform/linux/token_modules.h"

#include <cstdlib>
#include <cstring>

namespace {

// PKCS #11 pads its fixed-size texts with blanks.
std::string trimmedText(const CK_UTF8CHAR* text, std::size_t length) {
  std::string trimmed(reinterpret_cast<const char*>(text), length);
  // An all-blank field makes find_last_not_of give npos, and npos + 1 wraps to 0, so the result is
  // empty; "Card  " becomes "Card".
  trimmed.erase(trimmed.find_last_not_of(' ') + 1);
  return trimmed;
}

// The slots holding a token; `result` says whether the module answered.
std::vector<CK_SLOT_ID> slotsWithTokens(CK_FUNCTION_LIST* module, CK_RV& result) {
  CK_ULONG count = 0;
  // The first call, with a null list, only asks for the count, and the second fills a vector of
  // that size; if a token appears between the two, the second can answer CKR_BUFFER_TOO_SMALL and
  // the list comes back empty.
  result = module->C_GetSlotList(CK_TRUE, nullptr, &count);
  std::vector<CK_SLOT_ID> slots(result == CKR_OK ? count : 0);
  if (result == CKR_OK && count > 0) result = module->C_GetSlotList(CK_TRUE, slots.data(), &count);
  if (result != CKR_OK) return {};
  slots.resize(count);
  return slots;
}

// Listing slots fails only when the module itself does (it was finalised behind our back, its
// daemon went away): the modules are then marked for loading again.
std::vector<CK_SLOT_ID> slotsWithTokens(const TokenModules& modules, CK_FUNCTION_LIST* module) {
  CK_RV result = CKR_OK;
  std::vector<CK_SLOT_ID> slots = slotsWithTokens(module, result);
  // CKR_BUFFER_TOO_SMALL only means the tokens changed between the two calls, not that the module
  // stopped answering, so it leaves the modules unmarked.
  if (result != CKR_OK && result != CKR_BUFFER_TOO_SMALL) modules.markFailed();
  return slots;
}

void appendCertificatesOfSlot(CK_FUNCTION_LIST* module, CK_SLOT_ID slot, std::vector<TokenCertificate>& found) {
  CK_TOKEN_INFO token{};
  // The token info is read first for the label every certificate of the slot carries; a slot whose
  // info cannot be read adds nothing.
  if (module->C_GetTokenInfo(slot, &token) != CKR_OK) return;
  TokenSession session(module, slot);
  if (!session.isOpen()) return;
  CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
  CK_CERTIFICATE_TYPE x509 = CKC_X_509;
  CK_ATTRIBUTE wanted[] = {{CKA_CLASS, &certificateClass, sizeof certificateClass},
                           {CKA_CERTIFICATE_TYPE, &x509, sizeof x509}};
  for (CK_OBJECT_HANDLE object : session.find(wanted, 2)) {
    std::vector<BYTE> der = session.attribute(object, CKA_VALUE);
    // A certificate object without a readable value is left out rather than listed empty.
    if (der.empty()) continue;
    found.push_back({std::move(der), module, slot, session.attribute(object, CKA_ID),
                     trimmedText(token.label, sizeof token.label)});
  }
}

}  // namespace

std::shared_ptr<TokenModules> TokenModules::load() {
  CK_FUNCTION_LIST** modules = p11_kit_modules_load_and_initialize(0);
  if (modules == nullptr) return nullptr;
  return std::shared_ptr<TokenModules>(new TokenModules(modules));
}

TokenModules::~TokenModules() {
  if (!abandoned) p11_kit_modules_finalize_and_release(modules);
}

std::vector<CK_FUNCTION_LIST*> TokenModules::personalModules() const {
  std::vector<CK_FUNCTION_LIST*> personal;
  for (CK_FUNCTION_LIST** module = modules; *module != nullptr; ++module) {
    // p11_kit_config_option returns a malloc'd copy, or null when the option is unset, hence the
    // free below; a module without the option counts as personal.
    char* trustPolicy = p11_kit_config_option(*module, "trust-policy");
    const bool holdsAuthorities = trustPolicy != nullptr && std::strcmp(trustPolicy, "yes") == 0;
    std::free(trustPolicy);
    if (!holdsAuthorities) personal.push_back(*module);
  }
  return personal;
}

TokenSession::TokenSession(CK_FUNCTION_LIST* module, CK_SLOT_ID slot) : module(module) {
  // A read-only serial session with no notification callback; when opening fails, open stays false
  // and the destructor closes nothing.
  open = module->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session) == CKR_OK;
}

TokenSession::~TokenSession() {
  if (open) module->C_CloseSession(session);
}

std::vector<CK_OBJECT_HANDLE> TokenSession::find(CK_ATTRIBUTE* attributes, CK_ULONG count, CK_ULONG limit) const {
  std::vector<CK_OBJECT_HANDLE> objects(limit);
  CK_ULONG found = 0;
  // One C_FindObjects call returns at most `limit` handles, and further matches are not read;
  // C_FindObjectsFinal runs whenever the search started, so the session can search again.
  if (module->C_FindObjectsInit(session, attributes, count) != CKR_OK) return {};
  const CK_RV result = module->C_FindObjects(session, objects.data(), limit, &found);
  module->C_FindObjectsFinal(session);
  if (result != CKR_OK) return {};
  objects.resize(found);
  return objects;
}

std::vector<BYTE> TokenSession::attribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const {
  CK_ATTRIBUTE query{type, nullptr, 0};
  // The first call asks only for the length; CK_UNAVAILABLE_INFORMATION, for a sensitive or absent
  // attribute, gives an empty value, and so does any failed call.
  if (module->C_GetAttributeValue(session, object, &query, 1) != CKR_OK || query.ulValueLen == CK_UNAVAILABLE_INFORMATION) {
    return {};
  }
  std::vector<BYTE> value(query.ulValueLen);
  query.pValue = value.data();
  if (module->C_GetAttributeValue(session, object, &query, 1) != CKR_OK) return {};
  value.resize(query.ulValueLen);
  return value;
}

std::vector<TokenCertificate> tokenCertificates(const TokenModules& modules) {
  std::vector<TokenCertificate> found;
  for (CK_FUNCTION_LIST* module : modules.personalModules()) {
    for (CK_SLOT_ID slot : slotsWithTokens(modules, module)) appendCertificatesOfSlot(module, slot, found);
  }
  return found;
}

std::string tokenSerial(CK_FUNCTION_LIST* module, CK_SLOT_ID slot) {
  CK_TOKEN_INFO token{};
  if (module->C_GetTokenInfo(slot, &token) != CKR_OK) return {};
  return trimmedText(token.serialNumber, sizeof token.serialNumber);
}

std::vector<CK_SLOT_ID> otherSlotsOfTheCard(CK_FUNCTION_LIST* module, CK_SLOT_ID slot) {
  const std::string serial = tokenSerial(module, slot);
  CK_RV result = CKR_OK;
  std::vector<CK_SLOT_ID> others;
  // Without a serial no slot is matched, so two tokens that both fail to report one are not taken
  // for the same card.
  if (serial.empty()) return others;
  // This listing does not mark the modules failed.
  for (CK_SLOT_ID other : slotsWithTokens(module, result)) {
    if (other != slot && tokenSerial(module, other) == serial) others.push_back(other);
  }
  return others;
}
