// The host's life: frames from the browser are read on a thread of their own and served one
// at a time on the main thread, where Qt's windows live; answers go out on the protocol
// channel. The end of the input or SIGTERM (the browser closing) cancels an open window and
// ends the host.
#pragma once

// Serves the browser until it goes; `channel` is the descriptor that carries the frames out.
// Returns the process's exit status.
int serveBrowser(int channel);
