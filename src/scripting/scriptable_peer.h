// The object page script talks to: reference-counted, with class information, and with
// one signing engine of its own.
#pragma once

#include <cstdint>

#include "methods/page_methods.h"
#include "scripting/peer_class_info.h"
#include "scripting/xades_signer.h"

class PluginInstance;

class ScriptablePeer final : public nsIXadesSigner, public PeerClassInfo {
 public:
  explicit ScriptablePeer(PluginInstance* owner);
  ScriptablePeer(const ScriptablePeer&) = delete;
  ScriptablePeer& operator=(const ScriptablePeer&) = delete;

  // The owning instance is going away; the peer lives on for the browser's references.
  void DetachInstance();

  nsresult QueryInterface(const nsIID& iid, void** result) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  nsresult getCertificate(char** answer) override;
  nsresult getVersion(char** answer) override;
  nsresult signApproval(const char* certificateText, const char* documentHex, char** answer) override;
  nsresult signReceipt(const char* certificateText, const char* documentHex, char** answer) override;

  // The same for texts that need not end in a zero (npruntime's strings), read where they lie.
  nsresult sign(Commitment commitment, TextArgument certificateText, TextArgument documentHex, char** answer);

 private:
  ~ScriptablePeer() = default;

  uint32_t refCount = 0;
  PluginInstance* owner;
  PageMethods methods;
};
