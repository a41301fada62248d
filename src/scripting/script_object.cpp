/*
 * Defines the NPObject class that page script calls: four named methods and no properties. invoke
 * maps the identifier to a Method, passes the text arguments to the ScriptablePeer without copying
 * them, and returns the peer's answer string as the result. Each object holds one peer reference,
 * set by createScriptObject after NPN_CreateObject has allocated the object, and released in
 * deallocate.
 */
#include "scripting/script_object.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "platform/browser_funcs.h"
#include "scripting/answer.h"
#include "scripting/scriptable_peer.h"

namespace {

struct ScriptObject : NPObject {
  ScriptablePeer* peer = nullptr;
};

enum class Method { GetVersion, GetCertificate, SignApproval, SignReceipt, None };

// The order must match Method, since methodOf casts the index to it; the 4 in methodOf is this
// array's length.
constexpr const char* kMethodNames[] = {"getVersion", "getCertificate", "signApproval", "signReceipt"};

Method methodOf(NPIdentifier name) {
  for (int i = 0; i < 4; ++i) {
    // Identifiers for the same name compare equal, so one lookup per name identifies the method.
    if (NPN_GetStringIdentifier(kMethodNames[i]) == name) return static_cast<Method>(i);
  }
  return Method::None;
}

// A text argument where the browser holds it (the document may be many megabytes), or absent
// when the argument is missing, null, undefined or not a string. Extra arguments are ignored,
// as script ignores them for any function.
TextArgument textArgument(const NPVariant* arguments, uint32_t count, uint32_t index) {
  if (index >= count || arguments[index].type != NPVariantType_String) return std::nullopt;
  const NPString& text = arguments[index].value.stringValue;
  // A view into the browser's variant: neither copied nor zero-terminated, and valid only during
  // the call.
  return std::string_view(text.UTF8Characters, text.UTF8Length);
}

bool refuse(NPObject* object, const char* message) {
  NPN_SetException(object, message);
  return false;
}

nsresult callPeer(ScriptablePeer& peer, Method method, const NPVariant* arguments, uint32_t count, char** answer) {
  switch (method) {
    case Method::GetVersion:
      return peer.getVersion(answer);
    case Method::GetCertificate:
      return peer.getCertificate(answer);
    case Method::SignApproval:
    case Method::SignReceipt: {
      return peer.sign(method == Method::SignApproval ? Commitment::ProofOfApproval : Commitment::ProofOfReceipt,
                       textArgument(arguments, count, 0), textArgument(arguments, count, 1), answer);
    }
    case Method::None:
      break;
  }
  // Not reached through invoke, which rejects Method::None first.
  return NS_NOINTERFACE;
}

NPObject* allocate(NPP, NPClass*) { return new (std::nothrow) ScriptObject; }

void deallocate(NPObject* object) {
  auto* scriptObject = static_cast<ScriptObject*>(object);
  // Null only when the object was never given a peer.
  if (scriptObject->peer != nullptr) scriptObject->peer->Release();
  delete scriptObject;
}

bool hasMethod(NPObject*, NPIdentifier name) { return methodOf(name) != Method::None; }

bool invoke(NPObject* object, NPIdentifier name, const NPVariant* arguments, uint32_t count, NPVariant* result) {
  const Method method = methodOf(name);
  if (method == Method::None) return refuse(object, "no such method");
  char* answer = nullptr;
  if (callPeer(*static_cast<ScriptObject*>(object)->peer, method, arguments, count, &answer) != NS_OK) {
    return refuse(object, "the plugin has no memory for the answer");
  }
  // The answer is in NPN_MemAlloc memory, so the browser frees it when it releases the result
  // variant; strlen works because every answer is zero-terminated.
  result->type = NPVariantType_String;
  result->value.stringValue = {answer, static_cast<uint32_t>(std::strlen(answer))};
  return true;
}

bool noProperty(NPObject*, NPIdentifier) { return false; }

// The null slots are invalidate, invokeDefault, and property get, set and remove, enumeration and
// construction; noProperty reports every name as absent.
NPClass scriptObjectClass = {NP_CLASS_STRUCT_VERSION, allocate, deallocate, nullptr, hasMethod, invoke, nullptr,
                             noProperty, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

NPObject* createScriptObject(NPP instance, ScriptablePeer* peer) {
  NPObject* object = NPN_CreateObject(instance, &scriptObjectClass);
  if (object == nullptr) {
    // The caller's peer reference is consumed either way: released here on failure, or kept by the
    // object on success.
    peer->Release();
    return nullptr;
  }
  static_cast<ScriptObject*>(object)->peer = peer;
  return object;
}
