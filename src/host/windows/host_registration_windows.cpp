/*
 * Writes the Chromium and Firefox native messaging manifests beside the running executable and
 * points each browser's per-user registry key at the manifest it reads, and undoes both in reverse
 * order. Each step that succeeds prints its path. A step that fails prints an "ovrel-sign-host:
 * cannot …" line and makes the result 1, but the remaining steps still run. The path argument of
 * both entry points is not used.
 */
#include "host/host_registration.h"

#include <windows.h>

#include <cstdio>

#include "host/host_manifest.h"
#include "platform/windows/wide_text.h"
#include "platform/whole_files.h"

namespace fs = std::filesystem;

namespace {

// Where each browser looks for the user's native messaging hosts, and which manifest it reads.
struct BrowserKey {
  const wchar_t* key;
  ManifestFor manifest;
};
constexpr BrowserKey kBrowserKeys[] = {
    {L"Software\\Google\\Chrome\\NativeMessagingHosts\\ovrel_sign_host", ManifestFor::Chromium},
    {L"Software\\Microsoft\\Edge\\NativeMessagingHosts\\ovrel_sign_host", ManifestFor::Chromium},
    {L"Software\\Chromium\\NativeMessagingHosts\\ovrel_sign_host", ManifestFor::Chromium},
    {L"Software\\Mozilla\\NativeMessagingHosts\\ovrel_sign_host", ManifestFor::Firefox},
};

// GetModuleFileNameW returns the buffer's size when it truncates, so the buffer doubles until the
// length fits. For example, a 300-character path first returns 260 against MAX_PATH; after the
// resize to 520 it returns 300 and is kept. A failing call returns 0, which gives an empty path.
fs::path executablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return fs::path(path.substr(0, length));
    path.resize(path.size() * 2);
  }
}

// The manifests sit beside the executable and name it by its file name, relative to them.
fs::path manifestPath(ManifestFor browser) { return executablePath().parent_path() / manifestFileName(browser, true); }

// The manifest names the executable by file name alone, so it must stay in the same directory as
// the executable. It is written with two-space indentation and a final newline, replacing any
// earlier file, and counts as done only on the Written outcome.
bool writeManifest(ManifestFor browser) {
  const std::string text = hostManifest(executablePath().filename().string(), browser).dump(2) + '\n';
  return writeWholeFile(manifestPath(browser), text, WholeFileWriter::Mode::Replace, FileAccess::AsUsual) ==
         WholeFileWriter::Outcome::Written;
}

// Converts the wide path to UTF-8 before printing, so non-ASCII paths print whatever the console's
// code page.
void say(const char* what, const std::wstring& place) {
  std::string text;
  toUtf8(place, text);
  std::printf("%s%s\n", what, text.c_str());
}

}  // namespace

// All manifests are written first, then the four keys; a key is still written when its manifest
// failed.
int registerForTheUser(const fs::path&) {
  int status = 0;
  for (const ManifestFor browser : {ManifestFor::Chromium, ManifestFor::Firefox}) {
    if (writeManifest(browser)) {
      say("", manifestPath(browser).wstring());
    } else {
      say("ovrel-sign-host: cannot write ", manifestPath(browser).wstring());
      status = 1;
    }
  }
  for (const BrowserKey& browser : kBrowserKeys) {
    const std::wstring manifest = manifestPath(browser.manifest).wstring();
    // REG_SZ takes its size in bytes including the terminating null: a 40-character path gives (40
    // + 1) × 2 = 82.
    const auto bytes = static_cast<DWORD>((manifest.size() + 1) * sizeof(wchar_t));
    // With a null value name this sets the key's default value, creating the key if it does not
    // exist; the default value is what the browser reads.
    if (RegSetKeyValueW(HKEY_CURRENT_USER, browser.key, nullptr, REG_SZ, manifest.c_str(), bytes) == ERROR_SUCCESS) {
      say("HKCU\\", browser.key);
    } else {
      say("ovrel-sign-host: cannot write HKCU\\", browser.key);
      status = 1;
    }
  }
  return status;
}

int unregisterForTheUser(const fs::path&) {
  int status = 0;
  for (const BrowserKey& browser : kBrowserKeys) {
    const LSTATUS removed = RegDeleteKeyW(HKEY_CURRENT_USER, browser.key);
    if (removed == ERROR_SUCCESS) {
      say("HKCU\\", browser.key);
    } else if (removed != ERROR_FILE_NOT_FOUND) {
      say("ovrel-sign-host: cannot remove HKCU\\", browser.key);
      status = 1;
    }
  }
  for (const ManifestFor browser : {ManifestFor::Chromium, ManifestFor::Firefox}) {
    std::error_code error;
    // fs::remove returns false without setting the error when the file is absent, so a missing
    // manifest is silent.
    if (fs::remove(manifestPath(browser), error)) {
      say("", manifestPath(browser).wstring());
    } else if (error) {
      say("ovrel-sign-host: cannot remove ", manifestPath(browser).wstring());
      status = 1;
    }
  }
  return status;
}
