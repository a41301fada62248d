// The browser's channel to the host: frames in on standard input, out on standard output.
#pragma once

// Readies standard input and output for frames (binary, nothing else printing to standard
// output) and returns the descriptor the frames go out on, which no program the host starts
// inherits; -1 when that fails.
int takeBrowserChannel();
