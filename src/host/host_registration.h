// Registering the host with the browsers for the current user, under the native messaging
// name "ovrel_sign_host", where each browser looks for it on this platform: manifests in the
// browsers' folders under the home directory on Linux; on Windows manifests beside the
// executable and per-user registry keys naming them.
#pragma once

#include <filesystem>

// Writes the manifests (and keys); `chromiumUserDataDir`, when given, is a Chromium profile
// folder of its own that gets one too (its NativeMessagingHosts). Prints each place written.
// 0, or 1 when one could not be written (said on standard error).
int registerForTheUser(const std::filesystem::path& chromiumUserDataDir);

// Removes what registerForTheUser writes. 0, or 1 when one could not be removed.
int unregisterForTheUser(const std::filesystem::path& chromiumUserDataDir);
