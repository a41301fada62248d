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

class LibxmlCallScope {
 public:
  LibxmlCallScope();
  LibxmlCallScope(const LibxmlCallScope&) = delete;
  LibxmlCallScope& operator=(const LibxmlCallScope&) = delete;
  ~LibxmlCallScope();

 private:
  xmlGenericErrorFunc savedGenericError;
  void* savedGenericContext;
  xmlStructuredErrorFunc savedStructuredError;
  void* savedStructuredContext;
  xmlExternalEntityLoader savedLoader;
};
