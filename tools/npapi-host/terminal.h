// Whether standard error is a terminal (the batch's progress bar is drawn only there).
#pragma once

#include <cstdio>

#ifdef _WIN32
#include <io.h>
inline bool standardErrorIsATerminal() { return _isatty(_fileno(stderr)) != 0; }
#else
#include <unistd.h>
inline bool standardErrorIsATerminal() { return isatty(STDERR_FILENO) != 0; }
#endif
