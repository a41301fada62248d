/*
 * Builds the native messaging manifest as JSON: the host's name, description, executable path and
 * stdio type, plus the allow-list the browser reads (Chromium's extension origin or Firefox's
 * extension id).
 */
#include "host/host_manifest.h"

#include "host/extension_identity.h"

nlohmann::json hostManifest(const std::string& path, ManifestFor browser) {
  nlohmann::json manifest = {{"name", kHostName},
                             {"description", "Ovrel Sign: XAdES signatures with the user's certificates"},
                             {"path", path},
                             {"type", "stdio"}};
  if (browser == ManifestFor::Chromium) {
    manifest["allowed_origins"] = {std::string("chrome-extension://") + kChromiumExtensionId + "/"};
  } else {
    manifest["allowed_extensions"] = {kFirefoxExtensionId};
  }
  return manifest;
}

std::string manifestFileName(ManifestFor browser, bool sideBySide) {
  if (!sideBySide) return std::string(kHostName) + ".json";
  // Side by side, both manifests share one folder, so the browser's kind goes into the file name.
  return std::string(kHostName) + (browser == ManifestFor::Chromium ? ".chromium.json" : ".firefox.json");
}
