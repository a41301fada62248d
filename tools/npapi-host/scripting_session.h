// What a browser does for one embedded element: initialise the plugin, create an instance,
// obtain its scripting object through the interface identifier it names, and tear all of it
// down again in the browser's order.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "plugin_library.h"
#include "scripting/xades_signer.h"

class ScriptingSession {
 public:
  // Null, with the reason in `error`, when any step of the start fails.
  static std::unique_ptr<ScriptingSession> open(PluginLibrary& library, std::string& error);

  ScriptingSession(const ScriptingSession&) = delete;
  ScriptingSession& operator=(const ScriptingSession&) = delete;
  ~ScriptingSession();

  nsIXadesSigner& signer() { return *scriptable; }

  // An answer text in the memory the plugin wrote it to, given back to the host's allocator.
  struct FreeAnswer {
    void operator()(char* text) const;
  };
  using AnswerText = std::unique_ptr<char, FreeAnswer>;

  // Runs one script method; on NS_OK, `answer` holds its text.
  using Method = std::function<nsresult(nsIXadesSigner&, char**)>;
  nsresult call(const Method& method, AnswerText& answer);
  // The same with the text copied out (and its memory already given back).
  nsresult call(const Method& method, std::string& answer);

 private:
  explicit ScriptingSession(PluginLibrary& library) : library(library) {}

  PluginLibrary& library;
  NPNetscapeFuncs browserFuncs{};
  NPPluginFuncs pluginFuncs{};
  NPP_t instance{};
  bool instanceCreated = false;
  nsISupports* browserReference = nullptr;
  nsIXadesSigner* scriptable = nullptr;
};
