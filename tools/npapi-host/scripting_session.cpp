/*
 * Drives one plugin instance the way a browser would. open calls NP_GetEntryPoints, NP_Initialize
 * and NPP_New, then makes two NPP_GetValue calls for a scripting object and the interface
 * identifier to query it for. Each step that succeeds leaves state that the destructor checks, so
 * a failure at any step returns null and destroying the session undoes what was done. After that,
 * call runs script methods on the queried interface and hands answer memory back to the host
 * allocator.
 */
#include "scripting_session.h"

#include "host_allocator.h"

namespace {
constexpr uint16_t kEmbedMode = 1;
char kMimeType[] = "application/ovrel-sign-plugin";
}  // namespace

std::unique_ptr<ScriptingSession> ScriptingSession::open(PluginLibrary& library, std::string& error) {
  // The session exists before the steps run, so returning null deletes it and its destructor tears
  // down whatever had started.
  std::unique_ptr<ScriptingSession> session(new ScriptingSession(library));
  session->browserFuncs = makeBrowserFuncs();
  // The size is set before the call so that the plugin knows how large a table it may fill.
  session->pluginFuncs.size = sizeof(NPPluginFuncs);
  if (NPError e = library.getEntryPoints(&session->pluginFuncs); e != NPERR_NO_ERROR) {
    error = "NP_GetEntryPoints failed with " + std::to_string(e);
    return nullptr;
  }
  // The plugin table is null, the only form the Windows library accepts.
  if (NPError e = library.initialize(&session->browserFuncs, nullptr); e != NPERR_NO_ERROR) {
    error = "NP_Initialize failed with " + std::to_string(e);
    return nullptr;
  }
  // The instance's address is the NPP, so the session must never move; it is held by unique_ptr
  // and cannot be copied.
  NPP npp = &session->instance;
  if (NPError e = session->pluginFuncs.newp(kMimeType, npp, kEmbedMode, 0, nullptr, nullptr, nullptr);
      e != NPERR_NO_ERROR) {
    error = "NPP_New failed with " + std::to_string(e);
    return nullptr;
  }
  // Set only after NPP_New succeeds, so the destructor calls NPP_Destroy only for an instance that
  // exists.
  session->instanceCreated = true;
  if (NPError e = session->pluginFuncs.getvalue(npp, NPPVpluginScriptableInstance, &session->browserReference);
      e != NPERR_NO_ERROR) {
    error = "NPP_GetValue for the scripting object failed with " + std::to_string(e);
    return nullptr;
  }
  nsIID* iid = nullptr;
  if (NPError e = session->pluginFuncs.getvalue(npp, NPPVpluginScriptableIID, &iid); e != NPERR_NO_ERROR) {
    error = "NPP_GetValue for the interface identifier failed with " + std::to_string(e);
    return nullptr;
  }
  const nsresult queried =
      session->browserReference->QueryInterface(*iid, reinterpret_cast<void**>(&session->scriptable));
  // The identifier is given back to the host allocator whether or not the query succeeded.
  hostAllocator::memFree(iid);
  if (queried != NS_OK) {
    error = "QueryInterface for the scripting interface failed";
    return nullptr;
  }
  return session;
}

// Teardown runs in this order: destroy the instance, release the queried interface, then release
// the first reference. library.shutdown runs in every case, including after a failed open.
ScriptingSession::~ScriptingSession() {
  if (instanceCreated) {
    pluginFuncs.destroy(&instance, nullptr);
  }
  if (scriptable != nullptr) {
    scriptable->Release();
  }
  if (browserReference != nullptr) {
    browserReference->Release();
  }
  library.shutdown();
}

void ScriptingSession::FreeAnswer::operator()(char* text) const { hostAllocator::memFree(text); }

nsresult ScriptingSession::call(const Method& method, AnswerText& answer) {
  char* text = nullptr;
  const nsresult result = method(*scriptable, &text);
  // The answer takes the text whatever the result, so the memory is freed even when the method
  // fails.
  answer.reset(text);
  return result;
}

nsresult ScriptingSession::call(const Method& method, std::string& answer) {
  AnswerText text;
  const nsresult result = call(method, text);
  // The text is copied only on NS_OK with a non-null pointer; otherwise `answer` keeps its
  // previous value. `text` frees the memory when it leaves scope.
  if (result == NS_OK && text) {
    answer = text.get();
  }
  return result;
}
