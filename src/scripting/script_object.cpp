#include "scripting/script_object.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/browser_funcs.h"
#include "scripting/scriptable_peer.h"

namespace {

struct ScriptObject : NPObject {
  ScriptablePeer* peer = nullptr;
};

enum class Method { GetVersion, GetCertificate, SignApproval, SignReceipt, None };

constexpr const char* kMethodNames[] = {"getVersion", "getCertificate", "signApproval", "signReceipt"};

Method methodOf(NPIdentifier name) {
  for (int i = 0; i < 4; ++i) {
    if (NPN_GetStringIdentifier(kMethodNames[i]) == name) return static_cast<Method>(i);
  }
  return Method::None;
}

std::string stringOf(const NPVariant& argument) {
  return {argument.value.stringValue.UTF8Characters, argument.value.stringValue.UTF8Length};
}

bool allStrings(const NPVariant* arguments, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (arguments[i].type != NPVariantType_String) return false;
  }
  return true;
}

bool refuse(NPObject* object, const char* message) {
  NPN_SetException(object, message);
  return false;
}

nsresult callPeer(ScriptablePeer& peer, Method method, const NPVariant* arguments, char** answer) {
  switch (method) {
    case Method::GetVersion:
      return peer.getVersion(answer);
    case Method::GetCertificate:
      return peer.getCertificate(answer);
    case Method::SignApproval:
    case Method::SignReceipt: {
      const std::string certificateText = stringOf(arguments[0]);
      const std::string documentHex = stringOf(arguments[1]);
      return method == Method::SignApproval ? peer.signApproval(certificateText.c_str(), documentHex.c_str(), answer)
                                            : peer.signReceipt(certificateText.c_str(), documentHex.c_str(), answer);
    }
    case Method::None:
      break;
  }
  return NS_NOINTERFACE;
}

NPObject* allocate(NPP, NPClass*) { return new (std::nothrow) ScriptObject; }

void deallocate(NPObject* object) {
  auto* scriptObject = static_cast<ScriptObject*>(object);
  if (scriptObject->peer != nullptr) scriptObject->peer->Release();
  delete scriptObject;
}

bool hasMethod(NPObject*, NPIdentifier name) { return methodOf(name) != Method::None; }

bool invoke(NPObject* object, NPIdentifier name, const NPVariant* arguments, uint32_t count, NPVariant* result) {
  const Method method = methodOf(name);
  if (method == Method::None) return refuse(object, "no such method");
  const bool signs = method == Method::SignApproval || method == Method::SignReceipt;
  if (signs && (count != 2 || !allStrings(arguments, count))) {
    return refuse(object, "expects two strings: the certificate text and the document as hex text");
  }
  if (!signs && count != 0) return refuse(object, "takes no arguments");

  char* answer = nullptr;
  if (callPeer(*static_cast<ScriptObject*>(object)->peer, method, arguments, &answer) != NS_OK) {
    return refuse(object, "the plugin has no memory for the answer");
  }
  result->type = NPVariantType_String;
  result->value.stringValue = {answer, static_cast<uint32_t>(std::strlen(answer))};
  return true;
}

bool noProperty(NPObject*, NPIdentifier) { return false; }

NPClass scriptObjectClass = {NP_CLASS_STRUCT_VERSION, allocate, deallocate, nullptr, hasMethod, invoke, nullptr,
                             noProperty, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

NPObject* createScriptObject(NPP instance, ScriptablePeer* peer) {
  NPObject* object = NPN_CreateObject(instance, &scriptObjectClass);
  if (object == nullptr) {
    peer->Release();
    return nullptr;
  }
  static_cast<ScriptObject*>(object)->peer = peer;
  return object;
}
