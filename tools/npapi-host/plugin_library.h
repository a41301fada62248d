// A plugin library loaded the way a browser loads it: by path, entry points found by name.
#pragma once

#include <memory>
#include <string>

#include "platform/npapi.h"

class PluginLibrary {
 public:
  // Null, with the reason in `error`, when the file cannot be loaded or lacks an entry point.
  static std::unique_ptr<PluginLibrary> load(const std::string& path, std::string& error);

  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  ~PluginLibrary();

  // The exported entry points, called in this platform's convention. A Unix browser may pass
  // its plugin table to NP_Initialize too; a Windows one has only NP_GetEntryPoints for it,
  // so there `pluginFuncs` must be null.
  NPError getEntryPoints(NPPluginFuncs* pluginFuncs) const;
  NPError initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs) const;
  NPError shutdown() const;
  // Unix browsers' registration calls; the Windows library has a version resource instead.
  const char* mimeDescription() const;
  NPError getValue(NPPVariable variable, void* value) const;

 private:
  struct EntryPoints;
  explicit PluginLibrary(void* handle);

  // The address of an exported function; null when the library has none.
  void* entryPoint(const char* name) const;
  template <typename Fn>
  bool bind(const char* name, Fn& target, std::string& error) const {
    target = reinterpret_cast<Fn>(entryPoint(name));
    if (target == nullptr) error = std::string("the library has no entry point ") + name;
    return target != nullptr;
  }

  void* handle;
  std::unique_ptr<EntryPoints> entries;
};

// A browser table of full size whose allocator and script objects are the host's.
NPNetscapeFuncs makeBrowserFuncs();
