// The instance callbacks the plugin enters in the browser's plugin function table.
#pragma once

#include "platform/npapi.h"

// Whether the browser's plugin table declares room at least for NPP_GetValue.
bool pluginTableFits(const NPPluginFuncs& funcs);

// Writes the entries that fit the size the browser declared; the size itself is left alone.
void fillPluginFuncs(NPPluginFuncs& funcs);
