/*
 * Routes each instance callback from the browser to the PluginInstance stored in the NPP's pdata,
 * and fills the browser's plugin function table with these callbacks. NPP_New creates the instance
 * and stores it, NPP_SetWindow initializes it the first time a real window arrives, and
 * NPP_Destroy shuts it down, frees it and clears pdata. Between those, every callback first checks
 * for a null NPP and a missing instance, and either returns a fixed default or forwards to the
 * instance's virtual method.
 */
#include "plugin/npp_callbacks.h"

#include <cstddef>
#include <cstring>

#include "platform/browser_funcs.h"
#include "plugin/plugin_instance.h"

namespace {

// Null before NPP_New stores an instance and after destroyInstanceOf clears it, which is why every
// caller checks the result.
PluginInstance* instanceOf(NPP npp) { return static_cast<PluginInstance*>(npp->pdata); }

NPError NPP_New(NPMIMEType type, NPP npp, uint16_t mode, int16_t argc, char** argn, char** argv,
                NPSavedData* saved) {
  if (npp == nullptr) {
    return NPERR_INVALID_INSTANCE_ERROR;
  }
  // The whole creation record is passed, though CreatePluginInstance keeps only the NPP from it.
  const PluginCreateRecord record{npp, type, mode, argc, argn, argv, saved};
  PluginInstance* instance = CreatePluginInstance(&record);
  // CreatePluginInstance returns null here only when its nothrow allocation fails.
  if (instance == nullptr) {
    return NPERR_OUT_OF_MEMORY_ERROR;
  }
  npp->pdata = instance;
  // Windowless: the plugin draws nothing.
  NPN_SetValue(npp, NPPVpluginWindowBool, nullptr);
  return NPERR_NO_ERROR;
}

// Clears the browser's record too, so no pointer to the freed instance is left behind.
void destroyInstanceOf(NPP npp) {
  DestroyPluginInstance(instanceOf(npp));
  npp->pdata = nullptr;
}

NPError NPP_Destroy(NPP npp, NPSavedData**) {
  if (npp == nullptr) {
    return NPERR_INVALID_INSTANCE_ERROR;
  }
  // An NPP whose instance is already gone, for example after a failed first SetWindow, is accepted
  // without further work.
  if (PluginInstance* instance = instanceOf(npp)) {
    instance->Shutdown();
    destroyInstanceOf(npp);
  }
  return NPERR_NO_ERROR;
}

NPError NPP_SetWindow(NPP npp, NPWindow* window) {
  if (npp == nullptr) {
    return NPERR_INVALID_INSTANCE_ERROR;
  }
  if (window == nullptr) {
    return NPERR_GENERIC_ERROR;
  }
  PluginInstance* instance = instanceOf(npp);
  if (instance == nullptr) {
    return NPERR_GENERIC_ERROR;
  }
  // Initialization is tried only while the instance is uninitialized and the window carries an
  // actual handle; a call with a null handle leaves the instance as it was.
  if (!instance->IsInitialized() && window->window != nullptr) {
    if (!instance->Initialize(window)) {
      // A failed initialization frees the instance and clears pdata, so later callbacks on this
      // NPP take their no-instance paths; the local pointer is not used after this.
      destroyInstanceOf(npp);
      return NPERR_MODULE_LOAD_FAILED_ERROR;
    }
  }
  // Whatever the window and the state, the instance's own SetWindow answers.
  return instance->SetWindow(window);
}

NPError NPP_NewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* streamType) {
  if (npp == nullptr) {
    return NPERR_INVALID_INSTANCE_ERROR;
  }
  PluginInstance* instance = instanceOf(npp);
  return instance == nullptr ? NPERR_GENERIC_ERROR : instance->NewStream(type, stream, seekable, streamType);
}

NPError NPP_DestroyStream(NPP npp, NPStream* stream, NPReason reason) {
  if (npp == nullptr) {
    return NPERR_INVALID_INSTANCE_ERROR;
  }
  PluginInstance* instance = instanceOf(npp);
  return instance == nullptr ? NPERR_GENERIC_ERROR : instance->DestroyStream(stream, reason);
}

void NPP_StreamAsFile(NPP npp, NPStream* stream, const char* fileName) {
  if (npp != nullptr && instanceOf(npp) != nullptr) {
    instanceOf(npp)->StreamAsFile(stream, fileName);
  }
}

int32_t NPP_WriteReady(NPP npp, NPStream* stream) {
  // With no instance, the browser is told it may send kWriteReadyAll bytes, and NPP_Write then
  // reports each chunk as consumed, so the stream drains instead of stalling.
  if (npp == nullptr || instanceOf(npp) == nullptr) {
    return kWriteReadyAll;
  }
  return instanceOf(npp)->WriteReady(stream);
}

int32_t NPP_Write(NPP npp, NPStream* stream, int32_t offset, int32_t length, void* buffer) {
  if (npp == nullptr || instanceOf(npp) == nullptr) {
    return length;
  }
  return instanceOf(npp)->Write(stream, offset, length, buffer);
}

void NPP_Print(NPP npp, NPPrint* print) {
  if (npp != nullptr && instanceOf(npp) != nullptr) {
    instanceOf(npp)->Print(print);
  }
}

int16_t NPP_HandleEvent(NPP npp, void* event) {
  // 0 tells the browser the event was not handled.
  if (npp == nullptr || instanceOf(npp) == nullptr) {
    return 0;
  }
  return instanceOf(npp)->HandleEvent(event);
}

void NPP_URLNotify(NPP npp, const char* url, NPReason reason, void* notifyData) {
  if (npp != nullptr && instanceOf(npp) != nullptr) {
    instanceOf(npp)->URLNotify(url, reason, notifyData);
  }
}

NPError NPP_GetValue(NPP npp, NPPVariable variable, void* value) {
  if (npp == nullptr) {
    return NPERR_INVALID_INSTANCE_ERROR;
  }
  PluginInstance* instance = instanceOf(npp);
  return instance == nullptr ? NPERR_GENERIC_ERROR : instance->GetValue(variable, value);
}

NPError NPP_SetValue(NPP npp, NPNVariable variable, void* value) {
  if (npp == nullptr) {
    return NPERR_INVALID_INSTANCE_ERROR;
  }
  PluginInstance* instance = instanceOf(npp);
  return instance == nullptr ? NPERR_GENERIC_ERROR : instance->SetValue(variable, value);
}

}  // namespace

// Only the declared size is looked at; none of the table's entries are read.
bool pluginTableFits(const NPPluginFuncs& funcs) { return funcs.size >= kMinPluginTableSize; }

void fillPluginFuncs(NPPluginFuncs& funcs) {
  // The leading zero is never copied, because the size field is skipped; the null entry fills the
  // slot between URLNotify and GetValue, which this plugin leaves empty.
  const NPPluginFuncs ours = {0,
                              kPluginTableVersion,
                              NPP_New,
                              NPP_Destroy,
                              NPP_SetWindow,
                              NPP_NewStream,
                              NPP_DestroyStream,
                              NPP_StreamAsFile,
                              NPP_WriteReady,
                              NPP_Write,
                              NPP_Print,
                              NPP_HandleEvent,
                              NPP_URLNotify,
                              nullptr,
                              NPP_GetValue,
                              NPP_SetValue};
  // Everything after the size field, as far as the browser's table reaches.
  constexpr std::size_t kFirst = offsetof(NPPluginFuncs, version);
  // Whole entries only: NPP_SetValue is written when the table has room for all of it.
  const std::size_t end = funcs.size >= sizeof ours ? sizeof ours : kMinPluginTableSize;
  // Callers check pluginTableFits first, so end is at least kMinPluginTableSize; the test still
  // keeps end - kFirst from wrapping. Example: a browser table one entry short of ours gets
  // everything up to kMinPluginTableSize, and its SetValue slot keeps whatever the browser put
  // there.
  if (end > kFirst) {
    std::memcpy(reinterpret_cast<char*>(&funcs) + kFirst, reinterpret_cast<const char*>(&ours) + kFirst, end - kFirst);
  }
}
