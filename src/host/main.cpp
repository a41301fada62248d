// ovrel-sign-host: the native messaging host that the browser extension starts, and its
// registration with the browsers.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/host_loop.h"
#include "host/host_registration.h"
#include "platform/process_resources.h"

namespace {

constexpr char kUsage[] =
    "Usage: ovrel-sign-host [ORIGIN | MANIFEST EXTENSION-ID]\n"
    "       ovrel-sign-host --register [--chromium-user-data-dir DIR]\n"
    "\n"
    "Without options: the native messaging host the Ovrel Sign browser extension starts. It\n"
    "speaks the browsers' native messaging protocol on standard input and output (a 32-bit\n"
    "length, then that many bytes of JSON) and serves getVersion, getCertificate, signApproval\n"
    "and signReceipt with the plugin's own dialog and engine. Chromium passes the extension's\n"
    "origin, Firefox the manifest's path and the add-on's id; neither is opened.\n"
    "\n"
    "--register writes the host's manifest (name \"ovrel_sign_host\") where Chromium, Chrome\n"
    "and Firefox look for it for the current user:\n"
    "  ~/.config/chromium/NativeMessagingHosts/, ~/.config/google-chrome/NativeMessagingHosts/,\n"
    "  ~/.mozilla/native-messaging-hosts/\n"
    "and, with --chromium-user-data-dir, into DIR/NativeMessagingHosts/ for a Chromium started\n"
    "with that --user-data-dir. Exit status: 0, or 1 when a manifest could not be written.\n";

int registerForTheUser(int argc, char** argv) {
  std::filesystem::path chromiumUserDataDir;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--chromium-user-data-dir") == 0 && i + 1 < argc) {
      chromiumUserDataDir = argv[++i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    std::fputs("ovrel-sign-host: HOME is not set\n", stderr);
    return 1;
  }
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  const auto written = registerHost(executable, home, chromiumUserDataDir);
  for (const auto& file : written) std::printf("%s\n", file.c_str());
  return written.size() == (chromiumUserDataDir.empty() ? 3u : 4u) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--register") == 0) return registerForTheUser(argc, argv);
  // Standard output is the browser's channel: frames go out on a descriptor of their own, and
  // whatever else would print there goes to standard error. Neither end of the channel passes
  // to a program a key's module may start.
  const int channel = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (channel < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0 || fcntl(STDIN_FILENO, F_SETFD, FD_CLOEXEC) < 0) return 1;
  const int status = serveBrowser(channel);
  releaseProcessResources();  // token modules finalised while their code is still loaded
  return status;
}
