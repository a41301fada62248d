// What the library's exported entry points do, whatever form a platform gives them.
#pragma once

#include "platform/npapi.h"

// Fills the browser's copy of the plugin table.
NPError getEntryPoints(NPPluginFuncs* pluginFuncs);

// Takes the browser's table (and, where the platform passes it here, fills the plugin's).
NPError initializePlugin(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs);

NPError shutdownPlugin();
