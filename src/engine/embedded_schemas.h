// The schemas the engine carries: XAdES 1.1.1, which imports the XML-Signature core schema
// from its published location; the engine answers that import with its own copy.
#pragma once

#include <cstddef>

extern const char xadesSchemaText[];
extern const char xmldsigSchemaText[];

inline constexpr char kXmldsigSchemaLocation[] =
    "http://www.w3.org/TR/2002/REC-xmldsig-core-20020212/xmldsig-core-schema.xsd";
