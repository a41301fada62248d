// Connects the certificate choice (and, where the plugin asks for them, the keys' passwords)
// to the plugin's windows.
#pragma once

class CryptoContext;

void wireUserInterface(CryptoContext& context);
