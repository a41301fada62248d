// What a template asking for a current (SHA-2 or ECDSA) signature must meet besides the
// schema: no reference of its own digested with SHA-1 or MD5, and a Signature Id that is
// an NCName, as the xsd:ID the XAdES Target points at must be.
#pragma once

#include "engine/signature_parts.h"

bool meetsBaselineTemplateRules(const SignatureParts& parts);
