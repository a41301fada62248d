// The host's confirmation of a signature a page asked for, as a Win32 dialog: the page's
// origin, what is signed as, what the signature covers with "Pokaż dokument", "Podpisz" and
// "Anuluj" (Escape, the close box). No button is the default and none has the focus when it
// arms: Return signs only once the user moved to "Podpisz".
#pragma once

#include <string>

#include "certs/signature_disclosure.h"
#include "platform/cryptoapi.h"
#include "host/host_windows.h"

// Whether the user confirmed; false when the dialog could not be shown. What is signed is
// shown when `disclosure` is not null.
bool confirmSignatureInDialog(HWND owner, const std::string& requestingOrigin, RequestedSignature signature,
                              const SignatureDisclosure* disclosure);
