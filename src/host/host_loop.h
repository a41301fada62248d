// The host's life: frames from the browser are read on a thread of their own and served on
// the main thread, where the windows live, in the order a RequestDispatcher gives; answers go
// out on the protocol channel. The end of the input (the browser closing; SIGTERM too on
// Linux) cancels an open window and ends the host. Each platform has its own loop.
#pragma once

#include <cstdint>

// Serves the browser until it goes; `channel` is the descriptor that carries the frames out,
// `ownerWindow` the browser's window the host's windows belong to (0: none). Returns the
// process's exit status.
int serveBrowser(int channel, std::uintptr_t ownerWindow);
