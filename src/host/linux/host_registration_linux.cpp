/*
 * Registers or unregisters the host for the user on Linux. Both operations take the home folder
 * from HOME and the manifest folders from manifestFolders. Registration reads the running
 * executable's path from /proc/self/exe, writes one manifest per folder and prints each path
 * written. Unregistering removes the same files. Failures are printed on standard error and make
 * the status 1, but the loop always continues to the other folders.
 */
#include "host/host_registration.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/host_manifest.h"
#include "platform/whole_files.h"

namespace fs = std::filesystem;

namespace {

// The folders each browser reads for the user, and which manifest goes there.
std::vector<std::pair<fs::path, ManifestFor>> manifestFolders(const fs::path& home, const fs::path& chromiumUserDataDir) {
  std::vector<std::pair<fs::path, ManifestFor>> folders = {
      {home / ".config" / "chromium" / "NativeMessagingHosts", ManifestFor::Chromium},
      {home / ".config" / "google-chrome" / "NativeMessagingHosts", ManifestFor::Chromium},
      {home / ".mozilla" / "native-messaging-hosts", ManifestFor::Firefox}};
  if (!chromiumUserDataDir.empty()) folders.emplace_back(chromiumUserDataDir / "NativeMessagingHosts", ManifestFor::Chromium);
  return folders;
}

bool homeFolder(fs::path& home) {
  const char* value = std::getenv("HOME");
  // An empty HOME is refused like an unset one, since it would put the folders under relative
  // paths.
  if (value == nullptr || *value == '\0') {
    std::fputs("ovrel-sign-host: HOME is not set\n", stderr);
    return false;
  }
  home = value;
  return true;
}

bool writeManifest(const fs::path& file, const nlohmann::json& manifest) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  // A folder that could not be created is never written into. Success requires writeWholeFile to
  // report Written.
  return !error && writeWholeFile(file, manifest.dump(2) + '\n', WholeFileWriter::Mode::Replace, FileAccess::AsUsual) ==
                       WholeFileWriter::Outcome::Written;
}

}  // namespace

int registerForTheUser(const fs::path& chromiumUserDataDir) {
  fs::path home;
  if (!homeFolder(home)) return 1;
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  // If the executable's path cannot be read, status is already 1. The loop below then reports
  // every file as unwritable, because the error check fails before any write.
  int status = error ? 1 : 0;
  for (const auto& [folder, browser] : manifestFolders(home, chromiumUserDataDir)) {
    const fs::path file = folder / manifestFileName(browser, false);
    if (!error && writeManifest(file, hostManifest(executable.string(), browser))) {
      std::printf("%s\n", file.c_str());
    } else {
      std::fprintf(stderr, "ovrel-sign-host: cannot write %s\n", file.c_str());
      status = 1;
    }
  }
  return status;
}

int unregisterForTheUser(const fs::path& chromiumUserDataDir) {
  fs::path home;
  if (!homeFolder(home)) return 1;
  int status = 0;
  for (const auto& [folder, browser] : manifestFolders(home, chromiumUserDataDir)) {
    const fs::path file = folder / manifestFileName(browser, false);
    std::error_code error;
    // fs::remove returns false without an error when the file is absent, so a missing manifest is
    // neither printed nor counted as a failure.
    if (fs::remove(file, error)) {
      std::printf("%s\n", file.c_str());
    } else if (error) {
      std::fprintf(stderr, "ovrel-sign-host: cannot remove %s\n", file.c_str());
      status = 1;
    }
  }
  return status;
}
