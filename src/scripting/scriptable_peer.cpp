#include "scripting/scriptable_peer.h"

#include <string>

#include "scripting/answer.h"

ScriptablePeer::ScriptablePeer(PluginInstance* owner) : owner(owner) {}

void ScriptablePeer::DetachInstance() { owner = nullptr; }

nsresult ScriptablePeer::QueryInterface(const nsIID& iid, void** result) {
  if (result == nullptr) {
    return NS_ERROR_NULL_POINTER;
  }
  if (iid.Equals(kIXadesSignerIID) || iid.Equals(kISupportsIID)) {
    *result = static_cast<nsIXadesSigner*>(this);
  } else if (iid.Equals(kIClassInfoIID)) {
    *result = static_cast<nsIClassInfo*>(this);
  } else {
    return NS_NOINTERFACE;
  }
  AddRef();
  return NS_OK;
}

uint32_t ScriptablePeer::AddRef() { return ++refCount; }

uint32_t ScriptablePeer::Release() {
  const uint32_t remaining = --refCount;
  if (remaining == 0) {
    delete this;
  }
  return remaining;
}

nsresult ScriptablePeer::getVersion(char** answer) { return handOutAnswer(PageMethods::version(), answer); }

nsresult ScriptablePeer::getCertificate(char** answer) { return handOutAnswer(methods.getCertificate(), answer); }

nsresult ScriptablePeer::signApproval(const char* certificateText, const char* documentHex, char** answer) {
  return sign(Commitment::ProofOfApproval, textArgument(certificateText), textArgument(documentHex), answer);
}

nsresult ScriptablePeer::signReceipt(const char* certificateText, const char* documentHex, char** answer) {
  return sign(Commitment::ProofOfReceipt, textArgument(certificateText), textArgument(documentHex), answer);
}

nsresult ScriptablePeer::sign(Commitment commitment, TextArgument certificateText, TextArgument documentHex,
                              char** answer) {
  BrowserAnswer built;
  const int code = commitment == Commitment::ProofOfApproval
                       ? methods.signApproval(certificateText, documentHex, built)
                       : methods.signReceipt(certificateText, documentHex, built);
  return built.handOut(code, answer);
}
