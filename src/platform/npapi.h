// The browser plugin interface as the plugin sees it: basic types, error codes,
// the instance record and the two function tables, in the Unix layout.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

using NPError = int16_t;
using NPReason = int16_t;
using NPBool = unsigned char;
using NPMIMEType = char*;

// NPAPI's error codes by value: the browser compares them as numbers, so none may be renumbered.
inline constexpr NPError NPERR_NO_ERROR = 0;
inline constexpr NPError NPERR_GENERIC_ERROR = 1;
inline constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
inline constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
inline constexpr NPError NPERR_MODULE_LOAD_FAILED_ERROR = 4;
inline constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
inline constexpr NPError NPERR_INVALID_PLUGIN_ERROR = 6;
inline constexpr NPError NPERR_INVALID_PLUGIN_DIR_ERROR = 7;
inline constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;
inline constexpr NPError NPERR_INVALID_PARAM = 9;

// Only the variables this code uses are declared; the values are NPAPI's, and the gaps are
// variables left undeclared.
enum NPPVariable : int {
  NPPVpluginNameString = 1,
  NPPVpluginDescriptionString = 2,
  NPPVpluginWindowBool = 3,
  NPPVpluginTransparentBool = 4,
  NPPVpluginScriptableInstance = 10,
  NPPVpluginScriptableIID = 11,
  NPPVpluginNeedsXEmbed = 14,
  NPPVpluginScriptableNPObject = 15,
};

enum NPNVariable : int {
  NPNVxDisplay = 1,
};

// The instance record the browser passes with each NPP call.
struct NPP_t {
  void* pdata;  // the plugin's instance object
  void* ndata;  // the browser's
};
using NPP = NPP_t*;

struct NPRect {
  uint16_t top, left, bottom, right;
};

enum NPWindowType : int { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 };

// x, y, width and height place the plugin within the browser's window, and clipRect is the part of
// it that is visible.
struct NPWindow {
  void* window;
  int32_t x, y;
  uint32_t width, height;
  NPRect clipRect;
  void* ws_info;
  NPWindowType type;
};

struct NPSavedData {
  int32_t len;
  void* buf;
};

// end is the stream's length in bytes, or 0 when the length is unknown.
struct NPStream {
  void* pdata;
  void* ndata;
  const char* url;
  uint32_t end;
  uint32_t lastmodified;
  void* notifyData;
  const char* headers;
};

struct NPPrint {
  uint16_t mode;
  void* print;
};

using NPP_NewProcPtr = NPError (*)(NPMIMEType, NPP, uint16_t, int16_t, char**, char**, NPSavedData*);
using NPP_DestroyProcPtr = NPError (*)(NPP, NPSavedData**);
using NPP_SetWindowProcPtr = NPError (*)(NPP, NPWindow*);
using NPP_NewStreamProcPtr = NPError (*)(NPP, NPMIMEType, NPStream*, NPBool, uint16_t*);
using NPP_DestroyStreamProcPtr = NPError (*)(NPP, NPStream*, NPReason);
using NPP_StreamAsFileProcPtr = void (*)(NPP, NPStream*, const char*);
using NPP_WriteReadyProcPtr = int32_t (*)(NPP, NPStream*);
using NPP_WriteProcPtr = int32_t (*)(NPP, NPStream*, int32_t, int32_t, void*);
using NPP_PrintProcPtr = void (*)(NPP, NPPrint*);
using NPP_HandleEventProcPtr = int16_t (*)(NPP, void*);
using NPP_URLNotifyProcPtr = void (*)(NPP, const char*, NPReason, void*);
using NPP_GetValueProcPtr = NPError (*)(NPP, NPPVariable, void*);
using NPP_SetValueProcPtr = NPError (*)(NPP, NPNVariable, void*);

// The browser reads this table by offset, so the fields keep this order, and javaClass keeps its
// slot so that getvalue and setvalue land where the browser looks; size tells how far the table
// reaches.
struct NPPluginFuncs {
  uint16_t size;
  uint16_t version;
  NPP_NewProcPtr newp;
  NPP_DestroyProcPtr destroy;
  NPP_SetWindowProcPtr setwindow;
  NPP_NewStreamProcPtr newstream;
  NPP_DestroyStreamProcPtr destroystream;
  NPP_StreamAsFileProcPtr asfile;
  NPP_WriteReadyProcPtr writeready;
  NPP_WriteProcPtr write;
  NPP_PrintProcPtr print;
  NPP_HandleEventProcPtr event;
  NPP_URLNotifyProcPtr urlnotify;
  void* javaClass;
  NPP_GetValueProcPtr getvalue;
  NPP_SetValueProcPtr setvalue;
};

using NPN_GenericProcPtr = void (*)();
using NPN_MemAllocProcPtr = void* (*)(uint32_t);
using NPN_MemFreeProcPtr = void (*)(void*);
using NPN_SetValueProcPtr = NPError (*)(NPP, NPPVariable, void*);

struct NPObject;
struct NPClass;
struct NPVariant;

// The script object entries; identifiers are opaque pointers.
using NPN_GetStringIdentifierProcPtr = void* (*)(const char*);
using NPN_CreateObjectProcPtr = NPObject* (*)(NPP, NPClass*);
using NPN_RetainObjectProcPtr = NPObject* (*)(NPObject*);
using NPN_ReleaseObjectProcPtr = void (*)(NPObject*);
using NPN_ReleaseVariantValueProcPtr = void (*)(NPVariant*);
using NPN_SetExceptionProcPtr = void (*)(NPObject*, const char*);

// The entries as far as the script object functions the plugin's bridge calls.
struct NPNetscapeFuncs {
  // The byte size of the browser's table: an older browser's table ends before the later entries,
  // which then do not exist.
  uint16_t size;
  uint16_t version;
  // Entries the plugin never calls are generic pointers, kept only so that later entries stay at
  // their offsets.
  NPN_GenericProcPtr geturl;
  NPN_GenericProcPtr posturl;
  NPN_GenericProcPtr requestread;
  NPN_GenericProcPtr newstream;
  NPN_GenericProcPtr write;
  NPN_GenericProcPtr destroystream;
  NPN_GenericProcPtr status;
  NPN_GenericProcPtr uagent;
  NPN_MemAllocProcPtr memalloc;
  NPN_MemFreeProcPtr memfree;
  NPN_GenericProcPtr memflush;
  NPN_GenericProcPtr reloadplugins;
  NPN_GenericProcPtr getJavaEnv;
  NPN_GenericProcPtr getJavaPeer;
  NPN_GenericProcPtr geturlnotify;
  NPN_GenericProcPtr posturlnotify;
  NPN_GenericProcPtr getvalue;
  NPN_SetValueProcPtr setvalue;
  NPN_GenericProcPtr invalidaterect;
  NPN_GenericProcPtr invalidateregion;
  NPN_GenericProcPtr forceredraw;
  NPN_GetStringIdentifierProcPtr getstringidentifier;
  NPN_GenericProcPtr getstringidentifiers;
  NPN_GenericProcPtr getintidentifier;
  NPN_GenericProcPtr identifierisstring;
  NPN_GenericProcPtr utf8fromidentifier;
  NPN_GenericProcPtr intfromidentifier;
  NPN_CreateObjectProcPtr createobject;
  NPN_RetainObjectProcPtr retainobject;
  NPN_ReleaseObjectProcPtr releaseobject;
  NPN_GenericProcPtr invoke;
  NPN_GenericProcPtr invokeDefault;
  NPN_GenericProcPtr evaluate;
  NPN_GenericProcPtr getproperty;
  NPN_GenericProcPtr setproperty;
  NPN_GenericProcPtr removeproperty;
  NPN_GenericProcPtr hasproperty;
  NPN_GenericProcPtr hasmethod;
  NPN_ReleaseVariantValueProcPtr releasevariantvalue;
  NPN_SetExceptionProcPtr setexception;
};

}  // extern "C"

// A browser table must reach at least to the end of NPN_ForceRedraw.
inline constexpr std::size_t kMinBrowserTableSize = offsetof(NPNetscapeFuncs, forceredraw) + sizeof(NPN_GenericProcPtr);
// On 64-bit, the two uint16_t fields and their padding take 8 bytes and forceredraw is the 21st
// pointer, so 8 + 21 × 8 = 176; on 32-bit it is 4 + 21 × 4 = 88.
static_assert(kMinBrowserTableSize == (sizeof(void*) == 8 ? 176 : 88), "browser table layout");
// The script object bridge needs the table as far as NPN_SetException.
inline constexpr std::size_t kScriptingBrowserTableSize = sizeof(NPNetscapeFuncs);
// setexception is the 40th pointer: 8 + 40 × 8 = 328 bytes on 64-bit and 4 + 40 × 4 = 164 on
// 32-bit, with nothing after it.
static_assert(kScriptingBrowserTableSize == offsetof(NPNetscapeFuncs, setexception) + sizeof(void*), "no padding");

// A plugin table must have room at least for NPP_GetValue.
inline constexpr std::size_t kMinPluginTableSize = offsetof(NPPluginFuncs, getvalue) + sizeof(NPP_GetValueProcPtr);

// NPAPI puts the major version in the high byte and the minor version in the low one, so 13 reads
// as 0.13.
inline constexpr uint16_t kPluginTableVersion = 13;  // major 0, minor 13
