/*
 * Builds a native messaging manifest for the host executable and writes one copy into each of
 * several folders: Chromium's and Chrome's under the home directory, Firefox's under it, and
 * optionally a Chromium user data folder. It returns the files it wrote. For each place, manifest
 * chooses between Chromium's origin list and Firefox's extension list, and writeManifest creates
 * the folder and writes the indented JSON. A place that fails is reported on standard error, and
 * the remaining places are still tried.
 */
#include "host/host_registration.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

#include "host/extension_identity.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json manifest(const fs::path& hostExecutable, bool chromium) {
  json text = {{"name", kHostName},
               {"description", "Ovrel Sign: XAdES signatures with the user's certificates"},
               {"path", hostExecutable.string()},
               {"type", "stdio"}};
  if (chromium) {
    // Chromium matches whole origins, so the id is wrapped in the extension scheme and given a
    // trailing slash.
    text["allowed_origins"] = {std::string("chrome-extension://") + kChromiumExtensionId + "/"};
  } else {
    text["allowed_extensions"] = {kFirefoxExtensionId};
  }
  return text;
}

bool writeManifest(const fs::path& directory, const json& text) {
  std::error_code error;
  fs::create_directories(directory, error);
  // The file is opened even when create_directories reported an error; the result below is false
  // if either step failed.
  std::ofstream out(directory / (std::string(kHostName) + ".json"));
  out << text.dump(2) << '\n';
  return !error && out.good();
}

}  // namespace

std::vector<fs::path> registerHost(const fs::path& hostExecutable, const fs::path& home,
                                   const fs::path& chromiumUserDataDir) {
  std::vector<std::pair<fs::path, bool>> places = {{home / ".config" / "chromium" / "NativeMessagingHosts", true},
                                                   {home / ".config" / "google-chrome" / "NativeMessagingHosts", true},
                                                   {home / ".mozilla" / "native-messaging-hosts", false}};
  // An empty path means no extra profile, so only three places are written.
  if (!chromiumUserDataDir.empty()) places.emplace_back(chromiumUserDataDir / "NativeMessagingHosts", true);
  std::vector<fs::path> written;
  for (const auto& [directory, chromium] : places) {
    if (writeManifest(directory, manifest(hostExecutable, chromium))) {
      written.push_back(directory / (std::string(kHostName) + ".json"));
    } else {
      std::fprintf(stderr, "ovrel-sign-host: cannot write into %s\n", directory.c_str());
    }
  }
  return written;
}
