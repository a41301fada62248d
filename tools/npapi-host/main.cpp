// npapi-host: loads the plugin as a browser would and calls its script methods.
#include <cstdio>
#include <cstring>
#include <string>

#include "plugin_library.h"
#include "scripting_session.h"

namespace {

constexpr char kUsage[] =
    "Usage: npapi-host COMMAND PLUGIN.so [ARGS...]\n"
    "\n"
    "Loads the signing plugin the way a browser does (entry points, one instance, the\n"
    "scripting object), calls one script method and prints its answer.\n"
    "\n"
    "Commands:\n"
    "  version PLUGIN.so    print the answer of getVersion\n"
    "\n"
    "Options:\n"
    "  -h, --help           show this text\n"
    "\n"
    "Exit status: 0 on success, 1 when the plugin cannot be loaded or started, 2 on bad usage.\n";

int usageError(const char* message) {
  std::fprintf(stderr, "npapi-host: %s\n\n%s", message, kUsage);
  return 2;
}

int runVersion(const char* pluginPath) {
  std::string error;
  auto library = PluginLibrary::load(pluginPath, error);
  if (!library) {
    std::fprintf(stderr, "npapi-host: cannot load %s: %s\n", pluginPath, error.c_str());
    return 1;
  }
  auto session = ScriptingSession::open(*library, error);
  if (!session) {
    std::fprintf(stderr, "npapi-host: cannot start the plugin: %s\n", error.c_str());
    return 1;
  }
  std::string answer;
  const nsresult result = session->call([](nsIXadesSigner& s, char** a) { return s.getVersion(a); }, answer);
  if (result != NS_OK) {
    std::fprintf(stderr, "npapi-host: getVersion failed with 0x%08X\n", result);
    return 1;
  }
  std::printf("%s\n", answer.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2) {
    return usageError("missing command");
  }
  const std::string command = argv[1];
  if (command == "version") {
    if (argc != 3) {
      return usageError("version takes exactly one argument: PLUGIN.so");
    }
    return runVersion(argv[2]);
  }
  return usageError(("unknown command: " + command).c_str());
}
