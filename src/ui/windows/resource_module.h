// The library whose resources (the dialog, its strings) the user interface loads.
#pragma once

#include "platform/cryptoapi.h"

void setResourceModule(HINSTANCE module);
HINSTANCE resourceModule();
