// libxml2 is shared with the browser that hosts the plugin, so the engine changes its
// process-wide behaviour only for the duration of its own call, and restores it after:
// every message of the library is discarded, and every external load is refused, except
// the schema import, which the engine answers with its own copy. Nothing is fetched from a
// file or the network on behalf of a page.
#pragma once

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

// The generic error handler the engine installs; it drops the message.
void discardXmlMessage(void* context, const char* format, ...);

// For handlers of the engine's own that see libxml2's errors first (a parser's): it ran out of
// memory, as LibxmlCallScope::ranOutOfMemory tells.
void noteLibxmlMemoryFailure();

// Notes libxml2's words on `error` for the support log: "`where`: libxml2 line N: message".
void noteLibxmlError(const char* where, const xmlError& error) noexcept;

class LibxmlCallScope {
 public:
  LibxmlCallScope();
  LibxmlCallScope(const LibxmlCallScope&) = delete;
  LibxmlCallScope& operator=(const LibxmlCallScope&) = delete;
  ~LibxmlCallScope();

  // Whether libxml2 ran out of memory during the scope. Some of its calls go on without what
  // they could not allocate (a text, an attribute's value, part of a copy) and say so only
  // here, so a result made in such a scope cannot be trusted.
  bool ranOutOfMemory() const;

 private:
  xmlGenericErrorFunc savedGenericError;
  void* savedGenericContext;
  xmlStructuredErrorFunc savedStructuredError;
  void* savedStructuredContext;
  xmlExternalEntityLoader savedLoader;
  unsigned long memoryFailuresBefore;
};
