// The schema check of one SignedInfo element: the canonical text of a standalone copy of it
// (comments kept) parsed again and validated against the embedded XML-Signature schema.
#pragma once

#include <libxml/tree.h>

// 0 when valid; 114, 115 or 116 when the schema is not at hand; 120 when not valid.
int checkSignedInfoSchema(const xmlNode* signedInfo);
