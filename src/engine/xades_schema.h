// The embedded XAdES schema, parsed once per process and shared by every engine: the parse
// gives the same schema every time, and the import it needs is answered from memory.
#pragma once

#include <libxml/xmlschemas.h>

// 0 and the schema; 114 when no parser context can be made; 115 when the text does not
// parse into a schema.
int xadesSchema(xmlSchema*& schema);
