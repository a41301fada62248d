// The plugin's process-wide copy of the browser's function table, and the browser functions
// the plugin calls through it.
#pragma once

#include <cstdint>

#include "platform/npapi.h"
#include "platform/npruntime.h"

// All zero until NP_Initialize accepts a browser table; entries past the size the browser
// declared stay zero.
extern NPNetscapeFuncs BrowserFuncs;

// Memory from the browser's allocator; it belongs to the browser once handed over. Null when the
// browser has none to give or no table was accepted yet.
void* NPN_MemAlloc(uint32_t size);
// Gives back memory from NPN_MemAlloc that was never handed over.
void NPN_MemFree(void* memory);

// Tells the browser about the instance (here: that it draws no window).
NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value);

// Whether the browser's table reaches the script object functions below.
bool browserOffersScriptObjects();

NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name);
NPObject* NPN_CreateObject(NPP instance, NPClass* objectClass);
NPObject* NPN_RetainObject(NPObject* object);
void NPN_ReleaseObject(NPObject* object);
void NPN_SetException(NPObject* object, const NPUTF8* message);
