// ovrel-sign-host: the native messaging host that the browser extension starts, and its
// registration with the browsers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "host/browser_channel.h"
#include "host/host_loop.h"
#include "host/host_registration.h"
#include "platform/process_resources.h"
#include "version.h"

namespace {

constexpr char kUsage[] =
    "Usage: ovrel-sign-host [ORIGIN [--parent-window=HANDLE] | MANIFEST EXTENSION-ID]\n"
    "       ovrel-sign-host --register [--chromium-user-data-dir DIR]\n"
    "       ovrel-sign-host --unregister [--chromium-user-data-dir DIR]\n"
    "       ovrel-sign-host --version | --help\n"
    "\n"
    "Without options: the native messaging host the Ovrel Sign browser extension starts. It\n"
    "speaks the browsers' native messaging protocol on standard input and output (a 32-bit\n"
    "length, then that many bytes of JSON) and serves getVersion, getCertificate, signApproval\n"
    "and signReceipt with the plugin's own dialog and engine. Chromium passes the extension's\n"
    "origin (and on Windows the browser window the host's windows belong to), Firefox the\n"
    "manifest's path and the add-on's id; neither is opened.\n"
    "\n"
    "--register writes the host's manifest (name \"ovrel_sign_host\") where Chromium, Chrome,\n"
    "Edge and Firefox look for it for the current user: on Linux into\n"
    "  ~/.config/chromium/NativeMessagingHosts/, ~/.config/google-chrome/NativeMessagingHosts/,\n"
    "  ~/.mozilla/native-messaging-hosts/\n"
    "(and with --chromium-user-data-dir into DIR/NativeMessagingHosts/ for a Chromium started\n"
    "with that --user-data-dir); on Windows beside the program, named by the keys\n"
    "  HKCU\\Software\\{Google\\Chrome,Microsoft\\Edge,Chromium,Mozilla}\\NativeMessagingHosts\\ovrel_sign_host\n"
    "--unregister removes them again.\n"
    "Exit status: 0, 1 when something could not be written or removed, 2 for wrong usage.\n";

constexpr std::string_view kParentWindow = "--parent-window=";

int registration(int argc, char** argv) {
  std::filesystem::path chromiumUserDataDir;
  // Parsing starts at 2 because argv[1] is --register or --unregister. Any other word, or the flag
  // without a folder after it, prints the usage and returns 2. For example, "--register
  // --chromium-user-data-dir" alone fails because i + 1 equals argc.
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--chromium-user-data-dir") == 0 && i + 1 < argc) {
      chromiumUserDataDir = argv[++i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // Only these two options reach this function, so anything other than --register means
  // unregister.
  return std::strcmp(argv[1], "--register") == 0 ? registerForTheUser(chromiumUserDataDir)
                                                  : unregisterForTheUser(chromiumUserDataDir);
}

// What the browsers pass: an origin, a manifest's path and an add-on's id, and on Windows
// the parent window; an option of any other name is a mistyped one of ours.
bool areBrowserArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Empty words and words not starting with a dash pass, as do words with the parent-window
    // prefix. A mistyped option such as "--regster" is refused.
    if (!argument.empty() && argument[0] == '-' && argument.substr(0, kParentWindow.size()) != kParentWindow) {
      return false;
    }
  }
  return true;
}

// The browser window Chromium names on Windows for the host's windows to belong to; 0 when none.
std::uintptr_t parentWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, kParentWindow.size()) == kParentWindow) {
      // The first matching argument wins. Its digits are read in base 10, so
      // "--parent-window=4242" gives 4242 and a non-numeric value gives 0, the same as no window.
      return static_cast<std::uintptr_t>(std::strtoull(argv[i] + kParentWindow.size(), nullptr, 10));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // With no arguments the first word is empty, so none of the options match and the host serves
  // the browser.
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "-h" || first == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("ovrel-sign-host %s\n", versionText);
    return 0;
  }
  // Registration options are recognised only as the first argument. Anywhere else they fail the
  // browser-argument check.
  if (first == "--register" || first == "--unregister") return registration(argc, argv);
  if (!areBrowserArguments(argc, argv)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The channel must be taken before serving starts, so that anything printed later goes to
  // standard error instead of into the frames.
  const int channel = takeBrowserChannel();
  if (channel < 0) return 1;
  const int status = serveBrowser(channel, parentWindow(argc, argv));
  // Resources are released only after serveBrowser has returned, when no request is using them.
  releaseProcessResources();  // token modules finalised while their code is still loaded
  return status;
}
