// The scripting object for browsers that speak npruntime rather than the component model:
// its class offers getVersion, getCertificate, signApproval and signReceipt, each forwarded
// to the instance's ScriptablePeer, so the page gets the very same answer texts.
#pragma once

#include "platform/npruntime.h"

class ScriptablePeer;

// A new script object holding one reference on `peer` (taken over from the caller), with
// one reference of its own for the caller; null when the browser cannot make one.
NPObject* createScriptObject(NPP instance, ScriptablePeer* peer);
