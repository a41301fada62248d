// The host's windows in the platform's own toolkit.
#pragma once

#include <cstdint>
#include <memory>

#include "host/host_windows.h"

// Windows that belong to the browser's `ownerWindow` (0: none, as on X) and run the host's
// work by `pump` while one is open.
std::unique_ptr<HostWindows> makeToolkitHostWindows(std::uintptr_t ownerWindow, const EventPump& pump);
