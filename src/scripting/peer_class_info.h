// The class information of the scripting object: a DOM and plugin object, written in C++,
// that offers nothing else. The nsISupports part is left to the object itself.
#pragma once

#include "platform/xpcom.h"

class PeerClassInfo : public nsIClassInfo {
 public:
  nsresult GetInterfaces(uint32_t* count, nsIID*** array) override;
  nsresult GetHelperForLanguage(uint32_t language, nsISupports** helper) override;
  nsresult GetContractID(char** contractId) override;
  nsresult GetClassDescription(char** description) override;
  nsresult GetClassID(nsCID** classId) override;
  nsresult GetImplementationLanguage(uint32_t* language) override;
  nsresult GetFlags(uint32_t* flags) override;
  nsresult GetClassIDNoAlloc(nsCID* classId) override;

 protected:
  ~PeerClassInfo() = default;
};
