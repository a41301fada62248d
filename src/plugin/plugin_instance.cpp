/*
 * Implements the one instance type: a flag set by the first SetWindow with a real window, and
 * answers to the browser's GetValue queries that hand out scripting objects. The ScriptablePeer is
 * created on first demand and kept with the instance's own reference, and every hand-out adds one
 * more reference for the receiver. The NPObject script object is also made only once; it wraps the
 * peer and holds one reference to it, while the instance holds one reference to the object. The
 * destructor drops both of the references the instance holds.
 */
#include "plugin/plugin_instance.h"

#include <cstring>
#include <new>

#include "platform/browser_funcs.h"
#include "scripting/script_object.h"
#include "scripting/scriptable_peer.h"

PluginInstance::PluginInstance(NPP npp) : npp(npp) {}

// The script object goes first: releasing it may drop the object's own peer reference before the
// peer is detached and the instance's reference is released.
PluginInstance::~PluginInstance() {
  if (scriptObject != nullptr) {
    NPN_ReleaseObject(scriptObject);
    scriptObject = nullptr;
  }
  if (peer != nullptr) {
    // Detached before the release because the browser may still hold peer references after the
    // instance is gone.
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
  switch (variable) {
    case NPPVpluginScriptableInstance:
      return value == nullptr ? NPERR_INVALID_PARAM : handOutScriptableInstance(value);
    case NPPVpluginScriptableIID:
      return value == nullptr ? NPERR_INVALID_PARAM : handOutScriptableIID(value);
    case NPPVpluginScriptableNPObject:
      return value == nullptr ? NPERR_INVALID_PARAM : handOutScriptObject(value);
    case NPPVpluginNeedsXEmbed:
      // The value is written only when there is a place for it; false means no XEmbed window.
      if (value != nullptr) *static_cast<NPBool*>(value) = false;
      return NPERR_NO_ERROR;
    default:
      // Variables not listed above report success without writing anything to value.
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
  // A fresh copy in browser-allocated memory rather than the address of the constant.
  auto* iid = static_cast<nsIID*>(NPN_MemAlloc(sizeof(nsIID)));
  if (iid == nullptr) {
    return NPERR_OUT_OF_MEMORY_ERROR;
  }
  std::memcpy(iid, &kIXadesSignerIID, sizeof(nsIID));
  *static_cast<nsIID**>(value) = iid;
  return NPERR_NO_ERROR;
}

// The same script object for every request, with one more reference for the browser.
NPError PluginInstance::handOutScriptObject(void* value) {
  if (!browserOffersScriptObjects()) {
    return NPERR_GENERIC_ERROR;
  }
  // Built only on the first request; the peer reference that GetScriptablePeer added passes to the
  // script object, and createScriptObject releases that reference itself on failure.
  if (scriptObject == nullptr) {
    ScriptablePeer* scriptable = GetScriptablePeer();
    if (scriptable == nullptr) {
      return NPERR_OUT_OF_MEMORY_ERROR;
    }
    scriptObject = createScriptObject(npp, scriptable);
    if (scriptObject == nullptr) {
      return NPERR_OUT_OF_MEMORY_ERROR;
    }
  }
  *static_cast<NPObject**>(value) = NPN_RetainObject(scriptObject);
  return NPERR_NO_ERROR;
}

ScriptablePeer* PluginInstance::GetScriptablePeer() {
  // On creation two references are added: the instance's own and the caller's; each later call
  // adds only the caller's.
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
  // Only the NPP of the record is kept; the nothrow allocation yields null when memory runs out.
  return new (std::nothrow) PluginInstance(record->instance);
}

// Deletes through the concrete type, so the base's non-virtual destructor is never the one used; a
// null instance is a no-op.
void DestroyPluginInstance(PluginInstance* instance) { delete instance; }
