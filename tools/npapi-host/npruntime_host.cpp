/*
 * Supplies the browser-side script-object functions that a plugin reaches through its
 * NPNetscapeFuncs table, and lets the harness call the same ones directly. fill puts the private
 * functions into a table. From then on the plugin and the harness share one identifier map and one
 * last-exception string, both file-level state with no locking. Objects carry their own reference
 * count; the last release frees them through their class.
 */
#include "npruntime_host.h"

#include <map>
#include <memory>

#include "host_allocator.h"

namespace npruntimeHost {
namespace {

// An NPIdentifier is the address of the owned string for a name, so the same name always gives the
// same identifier. That address stays fixed for as long as the map holds the entry.
std::map<std::string, std::unique_ptr<std::string>> identifiers;
std::string lastException;

NPIdentifier getStringIdentifier(const NPUTF8* name) {
  // operator[] inserts an empty slot for a new name and the string is made only then, so a
  // repeated name returns the earlier pointer. `name` must not be null, since it builds a
  // std::string.
  auto& slot = identifiers[name];
  if (!slot) slot = std::make_unique<std::string>(name);
  return slot.get();
}

NPObject* createObject(NPP npp, NPClass* objectClass) {
  // A class's own allocate takes precedence over plain new. A null result is returned as failure
  // before the class or count is set.
  NPObject* object = objectClass->allocate != nullptr ? objectClass->allocate(npp, objectClass) : new NPObject;
  if (object == nullptr) return nullptr;
  object->_class = objectClass;
  object->referenceCount = 1;
  return object;
}

NPObject* retainObject(NPObject* object) {
  ++object->referenceCount;
  return object;
}

void releaseObject(NPObject* object) {
  // The object is freed when its count reaches zero: through the class's deallocate if it has one,
  // else with delete, which matches the new in createObject.
  if (--object->referenceCount == 0) {
    if (object->_class->deallocate != nullptr) {
      object->_class->deallocate(object);
    } else {
      delete object;
    }
  }
}

void releaseVariantValue(NPVariant* variant) {
  if (variant->type == NPVariantType_String) {
    // String characters are owned in the host allocator and freed with memFree; object values drop
    // one reference. The variant is then set to Void, so a second release does nothing.
    hostAllocator::memFree(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
  } else if (variant->type == NPVariantType_Object) {
    releaseObject(variant->value.objectValue);
  }
  variant->type = NPVariantType_Void;
}

// Only the latest message is kept; the object argument is ignored.
void setException(NPObject*, const NPUTF8* message) { lastException = message; }

}  // namespace

void fill(NPNetscapeFuncs& funcs) {
  funcs.getstringidentifier = getStringIdentifier;
  funcs.createobject = createObject;
  funcs.retainobject = retainObject;
  funcs.releaseobject = releaseObject;
  funcs.releasevariantvalue = releaseVariantValue;
  funcs.setexception = setException;
}

NPIdentifier identifier(const char* name) { return getStringIdentifier(name); }

void release(NPObject* object) { releaseObject(object); }

void releaseVariant(NPVariant* variant) { releaseVariantValue(variant); }

std::string takeException() {
  std::string message;
  // The swap leaves lastException empty, so a second call returns an empty string until the plugin
  // raises another exception.
  message.swap(lastException);
  return message;
}

}  // namespace npruntimeHost
