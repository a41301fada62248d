// Connects the certificate choice and the key providers to the plugin's Qt windows.
#pragma once

class CryptoContext;

void wireUserInterface(CryptoContext& context);
