/*
 * Thin wrappers that call the browser through the function table NP_Initialize stores in
 * BrowserFuncs. The memory and SetValue calls check their entry and fail softly when it is
 * missing. The script object calls do not check.
 */
#include "platform/browser_funcs.h"

// Zero-initialised, so every entry is null until a table is copied in.
NPNetscapeFuncs BrowserFuncs{};

void* NPN_MemAlloc(uint32_t size) {
  if (BrowserFuncs.memalloc == nullptr) {
    return nullptr;
  }
  return BrowserFuncs.memalloc(size);
}

void NPN_MemFree(void* memory) {
  if (memory != nullptr && BrowserFuncs.memfree != nullptr) BrowserFuncs.memfree(memory);
}

NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value) {
  return BrowserFuncs.setvalue == nullptr ? NPERR_GENERIC_ERROR : BrowserFuncs.setvalue(instance, variable, value);
}

// The size check ensures the script entries lie within what the browser declared. The five
// wrappers below call their entries without checking, so they rely on this being true.
bool browserOffersScriptObjects() {
  return BrowserFuncs.size >= kScriptingBrowserTableSize && BrowserFuncs.getstringidentifier != nullptr &&
         BrowserFuncs.createobject != nullptr && BrowserFuncs.retainobject != nullptr &&
         BrowserFuncs.releaseobject != nullptr && BrowserFuncs.setexception != nullptr;
}

NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name) { return BrowserFuncs.getstringidentifier(name); }

NPObject* NPN_CreateObject(NPP instance, NPClass* objectClass) {
  return BrowserFuncs.createobject(instance, objectClass);
}

NPObject* NPN_RetainObject(NPObject* object) { return BrowserFuncs.retainobject(object); }

void NPN_ReleaseObject(NPObject* object) { BrowserFuncs.releaseobject(object); }

void NPN_SetException(NPObject* object, const NPUTF8* message) { BrowserFuncs.setexception(object, message); }
