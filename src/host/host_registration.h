// Registering the host with the browsers: its manifest, under the native messaging name
// "ovrel_sign_host", where each browser looks for it for the user.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

inline constexpr char kHostName[] = "ovrel_sign_host";

// Writes the manifests for Chromium, Chrome and Firefox under `home`, and into
// `chromiumUserDataDir`/NativeMessagingHosts when it is given (a Chromium profile directory
// of its own). Returns the files written; prints what failed to standard error.
std::vector<std::filesystem::path> registerHost(const std::filesystem::path& hostExecutable,
                                                const std::filesystem::path& home,
                                                const std::filesystem::path& chromiumUserDataDir);
