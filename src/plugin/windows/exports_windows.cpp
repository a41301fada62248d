// The functions a Windows browser finds in the library, in the platform's calling convention;
// exports.def names them without decoration and gives them their ordinals.
#include "platform/cryptoapi.h"
#include "plugin/plugin_entry.h"
#include "ui/windows/resource_module.h"

extern "C" {

NPError WINAPI NP_GetEntryPoints(NPPluginFuncs* pluginFuncs) { return getEntryPoints(pluginFuncs); }

NPError WINAPI NP_Initialize(NPNetscapeFuncs* browserFuncs) { return initializePlugin(browserFuncs, nullptr); }

NPError WINAPI NP_Shutdown() { return shutdownPlugin(); }

// The dialog and its strings come from this library, not from the browser's executable.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) setResourceModule(instance);
  return TRUE;
}

}  // extern "C"
