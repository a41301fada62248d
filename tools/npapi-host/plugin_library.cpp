/*
 * Builds the browser function table handed to a plugin's NP_Initialize: its size and version, the
 * host allocator, and the script-object functions from npruntimeHost.
 */
#include "plugin_library.h"

#include "host_allocator.h"
#include "npruntime_host.h"

NPNetscapeFuncs makeBrowserFuncs() {
  NPNetscapeFuncs funcs{};
  funcs.size = sizeof(NPNetscapeFuncs);
  funcs.version = 27;  // major 0, minor 27
  funcs.memalloc = hostAllocator::memAlloc;
  funcs.memfree = hostAllocator::memFree;
  npruntimeHost::fill(funcs);
  return funcs;
}
