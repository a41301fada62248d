// The browser's side of script objects, as small as the harness needs: interned identifiers,
// reference-counted objects, and the last exception a plugin raised.
#pragma once

#include <string>

#include "platform/npapi.h"
#include "platform/npruntime.h"

namespace npruntimeHost {

void fill(NPNetscapeFuncs& funcs);

NPIdentifier identifier(const char* name);
void release(NPObject* object);
void releaseVariant(NPVariant* variant);

// The message of the last NPN_SetException, cleared by reading it.
std::string takeException();

}  // namespace npruntimeHost
