/*
 * Answers class-information queries for the scripting object: only the implementation language and
 * the flags are given, and every other query reports not implemented.
 */
#include "scripting/peer_class_info.h"

nsresult PeerClassInfo::GetInterfaces(uint32_t*, nsIID***) { return NS_ERROR_NOT_IMPLEMENTED; }

nsresult PeerClassInfo::GetHelperForLanguage(uint32_t, nsISupports**) { return NS_ERROR_NOT_IMPLEMENTED; }

nsresult PeerClassInfo::GetContractID(char**) { return NS_ERROR_NOT_IMPLEMENTED; }

nsresult PeerClassInfo::GetClassDescription(char**) { return NS_ERROR_NOT_IMPLEMENTED; }

nsresult PeerClassInfo::GetClassID(nsCID**) { return NS_ERROR_NOT_IMPLEMENTED; }

// Both answering methods refuse a null out-pointer instead of writing through it.
nsresult PeerClassInfo::GetImplementationLanguage(uint32_t* language) {
  if (language == nullptr) {
    return NS_ERROR_NULL_POINTER;
  }
  *language = CPLUSPLUS;
  return NS_OK;
}

nsresult PeerClassInfo::GetFlags(uint32_t* flags) {
  if (flags == nullptr) {
    return NS_ERROR_NULL_POINTER;
  }
  *flags = DOM_OBJECT | PLUGIN_OBJECT;
  return NS_OK;
}

nsresult PeerClassInfo::GetClassIDNoAlloc(nsCID*) { return NS_ERROR_NOT_IMPLEMENTED; }
