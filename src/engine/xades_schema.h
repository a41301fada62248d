// The embedded XAdES schema (with exclusive canonicalization's InclusiveNamespaces), parsed
// once per process and shared by every engine: the parse gives the same schema every time,
// and the imports it needs are answered from memory.
#pragma once

#include <libxml/xmlschemas.h>

// 0 and the schema; 114 when no parser context can be made; 115 when the text does not
// parse into a schema.
int xadesSchema(xmlSchema*& schema);
