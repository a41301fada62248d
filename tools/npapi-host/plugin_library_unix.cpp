// Loading on Unix: dlopen, entry points by name with the C calling convention.
#include <dlfcn.h>

#include "plugin_library.h"

struct PluginLibrary::EntryPoints {
  NPError (*getEntryPoints)(NPPluginFuncs*) = nullptr;
  NPError (*initialize)(NPNetscapeFuncs*, NPPluginFuncs*) = nullptr;
  NPError (*shutdown)() = nullptr;
  const char* (*getMimeDescription)() = nullptr;
  NPError (*getValue)(void*, NPPVariable, void*) = nullptr;
};

namespace {

template <typename Fn>
bool bind(void* handle, const char* name, Fn& target, std::string& error) {
  target = reinterpret_cast<Fn>(dlsym(handle, name));
  if (target == nullptr) {
    error = std::string("the library has no entry point ") + name;
  }
  return target != nullptr;
}

}  // namespace

PluginLibrary::PluginLibrary(void* handle, std::unique_ptr<EntryPoints> entries)
    : handle(handle), entries(std::move(entries)) {}

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = dlerror();
    return nullptr;
  }
  auto entries = std::make_unique<EntryPoints>();
  std::unique_ptr<PluginLibrary> library(new PluginLibrary(handle, nullptr));
  if (!bind(handle, "NP_GetEntryPoints", entries->getEntryPoints, error) ||
      !bind(handle, "NP_Initialize", entries->initialize, error) ||
      !bind(handle, "NP_Shutdown", entries->shutdown, error) ||
      !bind(handle, "NP_GetMIMEDescription", entries->getMimeDescription, error) ||
      !bind(handle, "NP_GetValue", entries->getValue, error)) {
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
  return entries->getValue(nullptr, variable, value);
}
