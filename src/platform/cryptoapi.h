// The Windows cryptography interface the certificate layer calls: the system's own on
// Windows; elsewhere a stand-in with the same shapes over OpenSSL and the user's on-disk store.
#pragma once

#ifdef _WIN32
#include "platform/windows/cryptoapi.h"
#else
#include "platform/linux/cryptoapi.h"
#endif
