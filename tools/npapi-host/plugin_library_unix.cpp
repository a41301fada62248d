// Loading on Unix: dlopen, entry points by name with the C calling convention.
#include <dlfcn.h>

#include "plugin_library.h"

// Unix plugins export NP_GetMIMEDescription and NP_GetValue besides the three entry points common
// to both platforms. Each pointer is filled by load.
struct PluginLibrary::EntryPoints {
  NPError (*getEntryPoints)(NPPluginFuncs*) = nullptr;
  NPError (*initialize)(NPNetscapeFuncs*, NPPluginFuncs*) = nullptr;
  NPError (*shutdown)() = nullptr;
  const char* (*getMimeDescription)() = nullptr;
  NPError (*getValue)(void*, NPPVariable, void*) = nullptr;
};

// dlsym returns null for a missing name, and bind turns that into an error message.
void* PluginLibrary::entryPoint(const char* name) const { return dlsym(handle, name); }

PluginLibrary::PluginLibrary(void* handle) : handle(handle) {}

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string& error) {
  // RTLD_NOW resolves all of the library's symbols now, so unresolved references fail here rather
  // than at a later call. RTLD_LOCAL keeps its symbols from libraries loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = dlerror();
    return nullptr;
  }
  // The object owns the handle from here, so any early return below closes it through the
  // destructor.
  std::unique_ptr<PluginLibrary> library(new PluginLibrary(handle));
  auto entries = std::make_unique<EntryPoints>();
  // The chain stops at the first missing name, whose message stays in `error`. `entries` is set
  // only after all five are bound.
  if (!library->bind("NP_GetEntryPoints", entries->getEntryPoints, error) ||
      !library->bind("NP_Initialize", entries->initialize, error) ||
      !library->bind("NP_Shutdown", entries->shutdown, error) ||
      !library->bind("NP_GetMIMEDescription", entries->getMimeDescription, error) ||
      !library->bind("NP_GetValue", entries->getValue, error)) {
    return nullptr;
  }
  library->entries = std::move(entries);
  return library;
}

PluginLibrary::~PluginLibrary() { dlclose(handle); }

NPError PluginLibrary::getEntryPoints(NPPluginFuncs* pluginFuncs) const { return entries->getEntryPoints(pluginFuncs); }

NPError PluginLibrary::initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs) const {
  return entries->initialize(browserFuncs, pluginFuncs);
}

NPError PluginLibrary::shutdown() const { return entries->shutdown(); }

const char* PluginLibrary::mimeDescription() const { return entries->getMimeDescription(); }

NPError PluginLibrary::getValue(NPPVariable variable, void* value) const {
  // The instance argument is null: the value is asked of the library, not of an instance.
  return entries->getValue(nullptr, variable, value);
}
