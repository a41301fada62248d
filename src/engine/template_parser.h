// Reading a page's signature template. Declarations of its internal subset keep working
// (ID attributes, default attributes, internal entities); a template that names anything
// outside itself (an external DTD subset or an external entity) is refused, because
// skipping it would silently change what is signed. Entity expansion stays within
// libxml2's amplification limits and no text node may exceed its size limit.
#pragma once

#include <cstddef>

#include "engine/libxml_handles.h"

// Null when the text is not well-formed XML, has no element, or is refused as above.
XmlDocPtr parseTemplate(const char* text, std::size_t length);

// The parse settings for text the engine made itself (canonical text).
XmlDocPtr parseCanonicalText(const char* text, std::size_t length);
