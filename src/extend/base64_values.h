// Base64 values of XML elements (certificates, time-stamps, OCSP responses, CRLs), which may
// be broken into lines, and the same form for what the extension adds.
#pragma once

#include <string>

#include "extend/pki_handles.h"

// The bytes of a base64 text with white space anywhere; empty when it is not base64.
Der decodeBase64Value(const std::string& text);

// Lines of 64 characters, as the product writes its own values.
std::string encodeBase64Value(const Der& bytes);
