// Loading on Windows: LoadLibrary, entry points by name in the platform's calling convention.
#include <windows.h>

#include <filesystem>

#include "plugin_library.h"

struct PluginLibrary::EntryPoints {
  NPError(WINAPI* getEntryPoints)(NPPluginFuncs*) = nullptr;
  NPError(WINAPI* initialize)(NPNetscapeFuncs*) = nullptr;
  NPError(WINAPI* shutdown)() = nullptr;
};

namespace {

template <typename Fn>
bool bind(HMODULE module, const char* name, Fn& target, std::string& error) {
  target = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (target == nullptr) {
    error = std::string("the library has no entry point ") + name;
  }
  return target != nullptr;
}

}  // namespace

PluginLibrary::PluginLibrary(void* handle, std::unique_ptr<EntryPoints> entries)
    : handle(handle), entries(std::move(entries)) {}

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryW(std::filesystem::u8path(path).wstring().c_str());
  if (module == nullptr) {
    error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  auto entries = std::make_unique<EntryPoints>();
  std::unique_ptr<PluginLibrary> library(new PluginLibrary(module, nullptr));
  if (!bind(module, "NP_GetEntryPoints", entries->getEntryPoints, error) ||
      !bind(module, "NP_Initialize", entries->initialize, error) ||
      !bind(module, "NP_Shutdown", entries->shutdown, error)) {
    return nullptr;
  }
  library->entries = std::move(entries);
  return library;
}

PluginLibrary::~PluginLibrary() { FreeLibrary(static_cast<HMODULE>(handle)); }

NPError PluginLibrary::getEntryPoints(NPPluginFuncs* pluginFuncs) const { return entries->getEntryPoints(pluginFuncs); }

NPError PluginLibrary::initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs) const {
  return pluginFuncs == nullptr ? entries->initialize(browserFuncs) : NPERR_INVALID_PARAM;
}

NPError PluginLibrary::shutdown() const { return entries->shutdown(); }

const char* PluginLibrary::mimeDescription() const { return nullptr; }

NPError PluginLibrary::getValue(NPPVariable, void*) const { return NPERR_INVALID_PARAM; }
