// The instance callbacks the plugin enters in the browser's plugin function table.
#pragma once

#include "platform/npapi.h"

void fillPluginFuncs(NPPluginFuncs& funcs);
