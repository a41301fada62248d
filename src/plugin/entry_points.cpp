// The functions the browser finds by name in the library.
#include <algorithm>
#include <cstring>

#include "certs/crypto_context.h"
#include "platform/browser_funcs.h"
#include "platform/linux/store_cache.h"
#include "plugin/npp_callbacks.h"
#include "plugin/registration.h"
#include "plugin/user_interface_wiring.h"

#define NP_EXPORT(type) extern "C" __attribute__((visibility("default"))) type

namespace {

NPError PluginGlobalInit() {
  wireUserInterface(CryptoContext::process());
  return NPERR_NO_ERROR;
}

// The browser unloads the library next: token modules must be finalised before their code goes.
void PluginGlobalShutdown() { StoreCache::process().release(); }

uint8_t majorVersion(uint16_t version) { return static_cast<uint8_t>(version >> 8); }

}  // namespace

NP_EXPORT(NPError) NP_GetEntryPoints(NPPluginFuncs* pluginFuncs) {
  if (pluginFuncs == nullptr || !pluginTableFits(*pluginFuncs)) {
    return NPERR_INVALID_FUNCTABLE_ERROR;
  }
  fillPluginFuncs(*pluginFuncs);
  return NPERR_NO_ERROR;
}

// Unix browsers pass their plugin table too; others call NP_GetEntryPoints for it.
NP_EXPORT(NPError) NP_Initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs) {
  if (browserFuncs == nullptr) {
    return NPERR_INVALID_FUNCTABLE_ERROR;
  }
  if (majorVersion(browserFuncs->version) > 0) {
    return NPERR_INCOMPATIBLE_VERSION_ERROR;
  }
  if (browserFuncs->size < kMinBrowserTableSize) {
    return NPERR_INVALID_FUNCTABLE_ERROR;
  }
  if (pluginFuncs != nullptr && !pluginTableFits(*pluginFuncs)) {
    return NPERR_INVALID_FUNCTABLE_ERROR;
  }
  // As much of the table as the browser has and the plugin knows; the rest stays zero.
  BrowserFuncs = {};
  std::memcpy(&BrowserFuncs, browserFuncs, std::min<std::size_t>(browserFuncs->size, sizeof BrowserFuncs));
  if (pluginFuncs != nullptr) {
    fillPluginFuncs(*pluginFuncs);
  }
  return PluginGlobalInit();
}

NP_EXPORT(NPError) NP_Shutdown() {
  PluginGlobalShutdown();
  return NPERR_NO_ERROR;
}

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
