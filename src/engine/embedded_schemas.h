// The schemas the engine carries: XAdES 1.1.1, which imports the XML-Signature core schema
// from its published location, and exclusive canonicalization's InclusiveNamespaces, which
// a SignedInfo's CanonicalizationMethod may hold. A schema of their own imports both; the
// engine answers every import with its own copy.
#pragma once

#include <cstddef>

extern const char xadesSchemaText[];
extern const char xmldsigSchemaText[];
extern const char exclusiveCanonicalizationSchemaText[];

inline constexpr char kXmldsigSchemaLocation[] =
    "http://www.w3.org/TR/2002/REC-xmldsig-core-20020212/xmldsig-core-schema.xsd";
inline constexpr char kXadesSchemaLocation[] = "http://uri.etsi.org/01903/v1.1.1/XAdES.xsd";
inline constexpr char kExclusiveCanonicalizationSchemaLocation[] = "http://www.w3.org/TR/xml-exc-c14n/exc-c14n.xsd";

