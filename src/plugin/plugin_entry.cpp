#include "plugin/plugin_entry.h"

#include <algorithm>
#include <cstring>

#include "certs/crypto_context.h"
#include "platform/browser_funcs.h"
#include "platform/process_resources.h"
#include "plugin/npp_callbacks.h"
#include "plugin/user_interface_wiring.h"

namespace {

NPError PluginGlobalInit() {
  wireUserInterface(CryptoContext::process());
  return NPERR_NO_ERROR;
}

// The browser unloads the library next: what the platform layer holds goes while its code is there.
void PluginGlobalShutdown() { releaseProcessResources(); }

uint8_t majorVersion(uint16_t version) { return static_cast<uint8_t>(version >> 8); }

}  // namespace

NPError getEntryPoints(NPPluginFuncs* pluginFuncs) {
  if (pluginFuncs == nullptr || !pluginTableFits(*pluginFuncs)) {
    return NPERR_INVALID_FUNCTABLE_ERROR;
  }
  fillPluginFuncs(*pluginFuncs);
  return NPERR_NO_ERROR;
}

NPError initializePlugin(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs) {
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

NPError shutdownPlugin() {
  PluginGlobalShutdown();
  return NPERR_NO_ERROR;
}
