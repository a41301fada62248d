// The system's own cryptography interface (crypt32, advapi32, ncrypt).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max stay usable
#endif
#include <windows.h>
// windows.h first: the cryptography headers build on its types.
#include <wincrypt.h>
#include <ncrypt.h>
