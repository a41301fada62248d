// The functions a Unix browser finds by name in the library.
#include "plugin/plugin_entry.h"
#include "plugin/registration.h"

#define NP_EXPORT(type) extern "C" __attribute__((visibility("default"))) type

NP_EXPORT(NPError) NP_GetEntryPoints(NPPluginFuncs* pluginFuncs) { return getEntryPoints(pluginFuncs); }

// Unix browsers pass their plugin table too; others call NP_GetEntryPoints for it.
NP_EXPORT(NPError) NP_Initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs) {
  return initializePlugin(browserFuncs, pluginFuncs);
}

NP_EXPORT(NPError) NP_Shutdown() { return shutdownPlugin(); }

NP_EXPORT(const char*) NP_GetMIMEDescription() { return mimeDescription(); }

NP_EXPORT(NPError) NP_GetValue(void*, NPPVariable variable, void* value) {
  if (value == nullptr) {
    return NPERR_INVALID_PARAM;
  }
  switch (variable) {
    case NPPVpluginNameString:
      *static_cast<const char**>(value) = versionString("ProductName");
      return NPERR_NO_ERROR;
    case NPPVpluginDescriptionString:
      *static_cast<const char**>(value) = versionString("FileDescription");
      return NPERR_NO_ERROR;
    default:
      return NPERR_INVALID_PARAM;
  }
}
