/*
 * Brackets each engine call into libxml2. The constructor saves the library's process-wide error
 * handlers and external entity loader and installs the engine's own; the destructor puts the saved
 * ones back. Structured errors only raise a shared count of memory failures. Each scope snapshots
 * that count when made, and ranOutOfMemory compares against it. The loader answers only the three
 * embedded schema locations.
 */
#include "engine/libxml_call_scope.h"

#include <libxml/parserInternals.h>

#include <atomic>
#include <cstring>
#include <string>

#include "engine/embedded_schemas.h"
#include "platform/support_log.h"

namespace {

// One count for the process, not one per thread: a thread-local gives the plugin library a TLS
// block of its own, on which LeakSanitizer's scan at exit crashes once the library is unloaded.
std::atomic<unsigned long> memoryFailures{0};

// Messages are dropped; running out of memory is counted.
void noteStructuredMessage(void*, xmlErrorPtr error) {
  if (error != nullptr && error->code == XML_ERR_NO_MEMORY) noteLibxmlMemoryFailure();
}

struct EmbeddedSchema {
  const char* location;
  const char* text;
};

const EmbeddedSchema kEmbeddedSchemas[] = {
    {kXmldsigSchemaLocation, xmldsigSchemaText},
    {kXadesSchemaLocation, xadesSchemaText},
    {kExclusiveCanonicalizationSchemaLocation, exclusiveCanonicalizationSchemaText},
};

// Any URL not in the table, or a call without a context, returns null, which refuses the load.
xmlParserInputPtr loadOnlyEmbeddedSchemas(const char* url, const char*, xmlParserCtxtPtr context) {
  for (const EmbeddedSchema& schema : kEmbeddedSchemas) {
    if (url == nullptr || context == nullptr || std::strcmp(url, schema.location) != 0) continue;
    xmlParserInputPtr input = xmlNewStringInputStream(context, reinterpret_cast<const xmlChar*>(schema.text));
    // The input is given the requested location as its file name, copied with libxml2's own
    // allocator so the library can free it along with the input.
    if (input != nullptr) input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url)));
    return input;
  }
  return nullptr;
}

}  // namespace

void discardXmlMessage(void*, const char*, ...) {}

void noteLibxmlMemoryFailure() { ++memoryFailures; }

// A function try block: a failure while building the message is swallowed, which keeps the
// noexcept promise.
void noteLibxmlError(const char* where, const xmlError& error) noexcept try {
  if (!supportLogEnabled()) return;
  std::string message = error.message != nullptr ? error.message : "code " + std::to_string(error.code);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  noteSupportReason(std::string(where) + ": libxml2 line " + std::to_string(error.line) + ": " + message);
} catch (...) {
}

LibxmlCallScope::LibxmlCallScope()
    : savedGenericError(xmlGenericError),
      savedGenericContext(xmlGenericErrorContext),
      savedStructuredError(xmlStructuredError),
      savedStructuredContext(xmlStructuredErrorContext),
      savedLoader(xmlGetExternalEntityLoader()),
      memoryFailuresBefore(memoryFailures) {
  xmlSetGenericErrorFunc(nullptr, discardXmlMessage);
  xmlSetStructuredErrorFunc(nullptr, noteStructuredMessage);
  xmlSetExternalEntityLoader(loadOnlyEmbeddedSchemas);
}

LibxmlCallScope::~LibxmlCallScope() {
  // Restores in the reverse order of installation.
  xmlSetExternalEntityLoader(savedLoader);
  xmlSetStructuredErrorFunc(savedStructuredContext, savedStructuredError);
  xmlSetGenericErrorFunc(savedGenericContext, savedGenericError);
}

bool LibxmlCallScope::ranOutOfMemory() const { return memoryFailures != memoryFailuresBefore; }
