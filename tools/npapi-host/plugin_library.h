// A plugin library loaded the way a browser loads it: by path, entry points found by name.
#pragma once

#include <memory>
#include <string>

#include "platform/npapi.h"

class PluginLibrary {
 public:
  using GetEntryPointsFn = NPError (*)(NPPluginFuncs*);
  using InitializeFn = NPError (*)(NPNetscapeFuncs*, NPPluginFuncs*);
  using ShutdownFn = NPError (*)();
  using GetMIMEDescriptionFn = const char* (*)();
  using GetValueFn = NPError (*)(void*, NPPVariable, void*);

  // Null, with the reason in `error`, when the file cannot be loaded or lacks an entry point.
  static std::unique_ptr<PluginLibrary> load(const std::string& path, std::string& error);

  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  ~PluginLibrary();

  GetEntryPointsFn NP_GetEntryPoints = nullptr;
  InitializeFn NP_Initialize = nullptr;
  ShutdownFn NP_Shutdown = nullptr;
  GetMIMEDescriptionFn NP_GetMIMEDescription = nullptr;
  GetValueFn NP_GetValue = nullptr;

 private:
  explicit PluginLibrary(void* handle) : handle(handle) {}
  void* handle;
};

// A browser table of full size whose allocator and script objects are the host's.
NPNetscapeFuncs makeBrowserFuncs();
