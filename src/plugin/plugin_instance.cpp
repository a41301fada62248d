#include "plugin/plugin_instance.h"

#include <cstring>
#include <new>

#include "platform/browser_funcs.h"
#include "scripting/scriptable_peer.h"

PluginInstance::PluginInstance(NPP npp) : npp(npp) {}

PluginInstance::~PluginInstance() {
  if (peer != nullptr) {
    peer->DetachInstance();
    peer->Release();
    peer = nullptr;
  }
}

NPBool PluginInstance::Initialize(NPWindow* window) {
  if (window == nullptr) {
    return false;
  }
  initialized = true;
  return true;
}

void PluginInstance::Shutdown() { initialized = false; }

NPBool PluginInstance::IsInitialized() { return initialized; }

NPError PluginInstance::GetValue(NPPVariable variable, void* value) {
  if (value == nullptr) {
    return variable == NPPVpluginScriptableInstance || variable == NPPVpluginScriptableIID ? NPERR_INVALID_PARAM
                                                                                           : NPERR_NO_ERROR;
  }
  switch (variable) {
    case NPPVpluginScriptableInstance:
      return handOutScriptableInstance(value);
    case NPPVpluginScriptableIID:
      return handOutScriptableIID(value);
    default:
      return NPERR_NO_ERROR;
  }
}

NPError PluginInstance::handOutScriptableInstance(void* value) {
  ScriptablePeer* scriptable = GetScriptablePeer();
  if (scriptable == nullptr) {
    return NPERR_OUT_OF_MEMORY_ERROR;
  }
  // The reference GetScriptablePeer added is the browser's.
  *static_cast<nsISupports**>(value) = static_cast<nsIXadesSigner*>(scriptable);
  return NPERR_NO_ERROR;
}

NPError PluginInstance::handOutScriptableIID(void* value) {
  auto* iid = static_cast<nsIID*>(NPN_MemAlloc(sizeof(nsIID)));
  if (iid == nullptr) {
    return NPERR_OUT_OF_MEMORY_ERROR;
  }
  std::memcpy(iid, &kIXadesSignerIID, sizeof(nsIID));
  *static_cast<nsIID**>(value) = iid;
  return NPERR_NO_ERROR;
}

ScriptablePeer* PluginInstance::GetScriptablePeer() {
  if (peer == nullptr) {
    peer = new (std::nothrow) ScriptablePeer(this);
    if (peer == nullptr) {
      return nullptr;
    }
    peer->AddRef();  // the instance's own reference
  }
  peer->AddRef();
  return peer;
}

PluginInstance* CreatePluginInstance(const PluginCreateRecord* record) {
  if (record == nullptr) {
    return nullptr;
  }
  return new (std::nothrow) PluginInstance(record->instance);
}

void DestroyPluginInstance(PluginInstance* instance) { delete instance; }
