/*
 * Default answers for the instance callbacks that PluginInstance does not override: every one
 * succeeds or does nothing.
 */
#include "plugin/plugin_instance.h"

NPError PluginInstanceBase::SetWindow(NPWindow*) { return NPERR_NO_ERROR; }

NPError PluginInstanceBase::NewStream(NPMIMEType, NPStream*, NPBool, uint16_t*) { return NPERR_NO_ERROR; }

NPError PluginInstanceBase::DestroyStream(NPStream*, NPError) { return NPERR_NO_ERROR; }

void PluginInstanceBase::StreamAsFile(NPStream*, const char*) {}

// Together with Write, this accepts stream data in full and discards it: kWriteReadyAll bytes are
// offered, and every byte written is reported as consumed.
int32_t PluginInstanceBase::WriteReady(NPStream*) { return kWriteReadyAll; }

int32_t PluginInstanceBase::Write(NPStream*, int32_t, int32_t length, void*) { return length; }

void PluginInstanceBase::Print(NPPrint*) {}

int16_t PluginInstanceBase::HandleEvent(void*) { return 0; }

void PluginInstanceBase::URLNotify(const char*, NPReason, void*) {}

NPError PluginInstanceBase::GetValue(NPPVariable, void*) { return NPERR_NO_ERROR; }

NPError PluginInstanceBase::SetValue(NPNVariable, void*) { return NPERR_NO_ERROR; }
