// The plugin's process-wide copy of the browser's function table.
#pragma once

#include <cstdint>

#include "platform/npapi.h"

// All zero until NP_Initialize accepts a browser table.
extern NPNetscapeFuncs BrowserFuncs;

// Memory from the browser's allocator; it belongs to the browser once handed over. Null when the
// browser has none to give or no table was accepted yet.
void* NPN_MemAlloc(uint32_t size);
