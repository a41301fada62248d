// The PKCS #11 modules that p11-kit's configuration lists for the user (smart cards and
// tokens), loaded and initialised for as long as anything uses them.
#pragma once

// The platform's declarations come first: pkcs11.h defines TRUE and FALSE as macros.
#include "platform/linux/cryptoapi.h"

#include <p11-kit/p11-kit.h>
#include <p11-kit/pkcs11.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class TokenModules {
 public:
  // Null when p11-kit gives no modules.
  static std::shared_ptr<TokenModules> load();

  TokenModules(const TokenModules&) = delete;
  TokenModules& operator=(const TokenModules&) = delete;
  ~TokenModules();

  // The modules that hold personal certificates: the system's trust-policy module (CA
  // certificates) is left out.
  std::vector<CK_FUNCTION_LIST*> personalModules() const;

  // A module stopped answering as a loaded one does: whoever keeps the modules loads them again.
  void markFailed() const { hasFailed = true; }
  bool failed() const { return hasFailed; }

  // Destruction then leaves the modules as they are, for when finalising them is no longer safe.
  void abandon() { abandoned = true; }

 private:
  explicit TokenModules(CK_FUNCTION_LIST** modules) : modules(modules) {}
  CK_FUNCTION_LIST** modules;
  mutable std::atomic<bool> hasFailed{false};
  bool abandoned = false;
};

// A session on one token, closed on every path.
class TokenSession {
 public:
  TokenSession(CK_FUNCTION_LIST* module, CK_SLOT_ID slot);
  TokenSession(const TokenSession&) = delete;
  TokenSession& operator=(const TokenSession&) = delete;
  ~TokenSession();

  bool isOpen() const { return open; }
  CK_SESSION_HANDLE handle() const { return session; }
  CK_FUNCTION_LIST* functions() const { return module; }

  // Handles of the objects matching the template, at most `limit`.
  std::vector<CK_OBJECT_HANDLE> find(CK_ATTRIBUTE* attributes, CK_ULONG count, CK_ULONG limit = 64) const;
  std::vector<BYTE> attribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const;

 private:
  CK_FUNCTION_LIST* module;
  CK_SESSION_HANDLE session = 0;
  bool open = false;
};

struct TokenCertificate {
  std::vector<BYTE> der;
  CK_FUNCTION_LIST* module;
  CK_SLOT_ID slot;
  std::vector<BYTE> id;  // CKA_ID, shared with the certificate's key
  std::string tokenLabel;
};

// Every X.509 certificate on every present token of the personal modules, in module and slot order.
std::vector<TokenCertificate> tokenCertificates(const TokenModules& modules);

// The token's serial number, without the padding; empty when the slot holds no token.
std::string tokenSerial(CK_FUNCTION_LIST* module, CK_SLOT_ID slot);

// The module's other slots whose token has the serial number of `slot`'s: one card shown as
// several slots, one per PIN.
std::vector<CK_SLOT_ID> otherSlotsOfTheCard(CK_FUNCTION_LIST* module, CK_SLOT_ID slot);
