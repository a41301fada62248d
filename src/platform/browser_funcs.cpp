#include "platform/browser_funcs.h"

NPNetscapeFuncs BrowserFuncs{};

void* NPN_MemAlloc(uint32_t size) {
  if (BrowserFuncs.memalloc == nullptr) {
    return nullptr;
  }
  return BrowserFuncs.memalloc(size);
}
