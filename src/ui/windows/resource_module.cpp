/*
 * Falls back to the executable's own module until setResourceModule names a library.
 */
#include "ui/windows/resource_module.h"

namespace {
HINSTANCE module = nullptr;
}

void setResourceModule(HINSTANCE library) { module = library; }

HINSTANCE resourceModule() { return module != nullptr ? module : GetModuleHandleW(nullptr); }
