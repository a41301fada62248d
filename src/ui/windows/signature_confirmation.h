// The host's confirmation of a signature a page asked for, as a Win32 dialog: the page's
// origin, what is signed as, "Podpisz" (Return) and "Anuluj" (Escape, the close box).
#pragma once

#include <string>

#include "platform/cryptoapi.h"
#include "ui/host_windows.h"

// Whether the user confirmed; false when the dialog could not be shown.
bool confirmSignatureInDialog(HWND owner, const std::string& requestingOrigin, RequestedSignature signature);
