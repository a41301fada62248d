// A fresh load of the real plugin library for each test, as a browser would load it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host_allocator.h"
#include "plugin_library.h"

class LoadedPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    library = PluginLibrary::load(OVREL_PLUGIN_PATH, error);
    ASSERT_NE(library, nullptr) << error;
    browserFuncs = makeBrowserFuncs();
    pluginFuncs.size = sizeof pluginFuncs;
    hostAllocator::failNext(0);
  }

  void TearDown() override { hostAllocator::failNext(0); }

  // Entry points and initialisation, as a browser does before creating instances.
  void initialize() {
    ASSERT_EQ(library->getEntryPoints(&pluginFuncs), NPERR_NO_ERROR);
    ASSERT_EQ(library->initialize(&browserFuncs, nullptr), NPERR_NO_ERROR);
  }

  NPError newInstance(NPP_t& record) {
    static char mimeType[] = "application/ovrel-sign-plugin";
    return pluginFuncs.newp(mimeType, &record, 1, 0, nullptr, nullptr, nullptr);
  }

  std::unique_ptr<PluginLibrary> library;
  NPNetscapeFuncs browserFuncs{};
  NPPluginFuncs pluginFuncs{};
};
