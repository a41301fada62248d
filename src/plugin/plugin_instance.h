// One plugin instance per embedding element. It draws nothing and ignores streams; its one
// task is to hand out the scripting object.
#pragma once

#include <cstdint>

#include "platform/npapi.h"
#include "platform/npruntime.h"

class ScriptablePeer;

// Instances are destroyed only through DestroyPluginInstance, which knows the concrete type,
// so the base has no virtual destructor.
class PluginInstanceBase {
 public:
  virtual NPBool Initialize(NPWindow* window) = 0;
  virtual void Shutdown() = 0;
  virtual NPBool IsInitialized() = 0;
  virtual NPError SetWindow(NPWindow* window);
  virtual NPError NewStream(NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* streamType);
  virtual NPError DestroyStream(NPStream* stream, NPError reason);
  virtual void StreamAsFile(NPStream* stream, const char* fileName);
  virtual int32_t WriteReady(NPStream* stream);
  virtual int32_t Write(NPStream* stream, int32_t offset, int32_t length, void* buffer);
  virtual void Print(NPPrint* print);
  virtual int16_t HandleEvent(void* event);
  virtual void URLNotify(const char* url, NPReason reason, void* notifyData);
  virtual NPError GetValue(NPPVariable variable, void* value);
  virtual NPError SetValue(NPNVariable variable, void* value);

 protected:
  ~PluginInstanceBase() = default;
};

inline constexpr int32_t kWriteReadyAll = 0x0FFFFFFF;

struct PluginCreateRecord {
  NPP instance;
  NPMIMEType type;
  uint16_t mode;
  int16_t argc;
  char** argn;
  char** argv;
  NPSavedData* saved;
};

class PluginInstance final : public PluginInstanceBase {
 public:
  explicit PluginInstance(NPP npp);
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;
  ~PluginInstance();

  NPBool Initialize(NPWindow* window) override;
  void Shutdown() override;
  NPBool IsInitialized() override;
  NPError GetValue(NPPVariable variable, void* value) override;

  // The scripting object with one reference added for the caller, or null.
  ScriptablePeer* GetScriptablePeer();

 private:
  NPError handOutScriptableInstance(void* value);
  static NPError handOutScriptableIID(void* value);
  NPError handOutScriptObject(void* value);

  NPP npp;
  NPBool initialized = false;
  ScriptablePeer* peer = nullptr;
  NPObject* scriptObject = nullptr;  // one reference held while set
};

PluginInstance* CreatePluginInstance(const PluginCreateRecord* record);
void DestroyPluginInstance(PluginInstance* instance);
