// A plugin library with one scripting session on it, as one embedding on a page has. The
// session ends before the library is unloaded.
#pragma once

#include <memory>
#include <string>

#include "plugin_library.h"
#include "scripting_session.h"

struct EmbeddedPlugin {
  // False, with the reason in `error`, when the library cannot be loaded or started.
  bool open(const char* path, std::string& error) {
    library = PluginLibrary::load(path, error);
    if (!library) {
      error = std::string("cannot load ") + path + ": " + error;
      return false;
    }
    session = ScriptingSession::open(*library, error);
    if (!session) error = "cannot start the plugin: " + error;
    return session != nullptr;
  }

  // The answer text of signApproval, or of signReceipt when `receipt`.
  std::string sign(const std::string& certificateText, const std::string& documentHex, bool receipt = false) {
    std::string answer;
    session->call(
        [&](nsIXadesSigner& signer, char** text) {
          return receipt ? signer.signReceipt(certificateText.c_str(), documentHex.c_str(), text)
                         : signer.signApproval(certificateText.c_str(), documentHex.c_str(), text);
        },
        answer);
    return answer;
  }

  void close() {
    session.reset();
    library.reset();
  }

  std::unique_ptr<PluginLibrary> library;
  std::unique_ptr<ScriptingSession> session;
};
