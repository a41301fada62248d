#include "plugin_library.h"

#include <dlfcn.h>

#include "host_allocator.h"
#include "npruntime_host.h"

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

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = dlerror();
    return nullptr;
  }
  std::unique_ptr<PluginLibrary> library(new PluginLibrary(handle));
  if (!bind(handle, "NP_GetEntryPoints", library->NP_GetEntryPoints, error) ||
      !bind(handle, "NP_Initialize", library->NP_Initialize, error) ||
      !bind(handle, "NP_Shutdown", library->NP_Shutdown, error) ||
      !bind(handle, "NP_GetMIMEDescription", library->NP_GetMIMEDescription, error) ||
      !bind(handle, "NP_GetValue", library->NP_GetValue, error)) {
    return nullptr;
  }
  return library;
}

PluginLibrary::~PluginLibrary() { dlclose(handle); }

NPNetscapeFuncs makeBrowserFuncs() {
  NPNetscapeFuncs funcs{};
  funcs.size = sizeof(NPNetscapeFuncs);
  funcs.version = 27;  // major 0, minor 27
  funcs.memalloc = hostAllocator::memAlloc;
  funcs.memfree = hostAllocator::memFree;
  npruntimeHost::fill(funcs);
  return funcs;
}
