// The host's native messaging manifest, as Chromium-based browsers and Firefox read it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

inline constexpr char kHostName[] = "ovrel_sign_host";

enum class ManifestFor { Chromium, Firefox };

// `path` is the host's executable: absolute, or relative to the manifest's folder (Windows).
nlohmann::json hostManifest(const std::string& path, ManifestFor browser);

// The manifest's file name for a browser: "ovrel_sign_host.json" where each browser has a
// folder of its own (Linux), "ovrel_sign_host.chromium.json" and ".firefox.json" side by side.
std::string manifestFileName(ManifestFor browser, bool sideBySide);
