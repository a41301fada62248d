// The lines naming the page that asks, in the host's Win32 dialogs: "Żądanie strony:" and, on
// a line of its own, the page's origin as elideOrigin shows it in the dialog's width.
#pragma once

#include <string>

#include "platform/cryptoapi.h"

// Adds the lines at the top of `dialog`, moves its controls down by their height and makes the
// dialog that much taller.
void addRequestingOriginLines(HWND dialog, const std::string& origin);
