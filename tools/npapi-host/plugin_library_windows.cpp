// Loading on Windows: LoadLibrary, entry points by name in the platform's calling convention.
#include <windows.h>

#include <filesystem>

#include "plugin_library.h"

// On Windows, NP_Initialize takes only the browser table, and just these three entry points are
// bound.
struct PluginLibrary::EntryPoints {
  NPError(WINAPI* getEntryPoints)(NPPluginFuncs*) = nullptr;
  NPError(WINAPI* initialize)(NPNetscapeFuncs*) = nullptr;
  NPError(WINAPI* shutdown)() = nullptr;
};

void* PluginLibrary::entryPoint(const char* name) const {
  // GetProcAddress returns a FARPROC. It is cast to void* so that bind can convert it to the exact
  // pointer type.
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

PluginLibrary::PluginLibrary(void* handle) : handle(handle) {}

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string& error) {
  // The path is taken as UTF-8 and widened to UTF-16 for LoadLibraryW, so paths with non-ASCII
  // characters load.
  HMODULE module = LoadLibraryW(std::filesystem::u8path(path).wstring().c_str());
  if (module == nullptr) {
    // GetLastError is read at once, before any other call can change it.
    error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  std::unique_ptr<PluginLibrary> library(new PluginLibrary(module));
  auto entries = std::make_unique<EntryPoints>();
  if (!library->bind("NP_GetEntryPoints", entries->getEntryPoints, error) ||
      !library->bind("NP_Initialize", entries->initialize, error) ||
      !library->bind("NP_Shutdown", entries->shutdown, error)) {
    return nullptr;
  }
  library->entries = std::move(entries);
  return library;
}

PluginLibrary::~PluginLibrary() { FreeLibrary(static_cast<HMODULE>(handle)); }

NPError PluginLibrary::getEntryPoints(NPPluginFuncs* pluginFuncs) const { return entries->getEntryPoints(pluginFuncs); }

NPError PluginLibrary::initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs) const {
  // A plugin table has no place in the Windows call, so a non-null one is refused with
  // NPERR_INVALID_PARAM and the plugin is not called. The table comes from getEntryPoints instead.
  return pluginFuncs == nullptr ? entries->initialize(browserFuncs) : NPERR_INVALID_PARAM;
}

NPError PluginLibrary::shutdown() const { return entries->shutdown(); }

// The Unix registration calls have no counterpart here: the description is null and getValue
// always refuses.
const char* PluginLibrary::mimeDescription() const { return nullptr; }

NPError PluginLibrary::getValue(NPPVariable, void*) const { return NPERR_INVALID_PARAM; }
