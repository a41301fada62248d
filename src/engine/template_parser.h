// Reading a page's signature template. Its internal subset may declare attributes (IDs,
// defaults) but no entity: without entities no text can grow beyond what the page sent, so
// libxml2's size limits are lifted for large attachments. A template that names anything
// outside itself (an external DTD subset) is refused, because skipping it would silently
// change what is signed. The markup limits of template_limits.h are checked first.
#pragma once

#include <string_view>

#include "engine/libxml_handles.h"
#include "engine/template_hex.h"

// 0 and the document; 33 when the text is not well-formed XML, has no element, or is refused
// as above; 7 when memory ran out.
int parseTemplate(std::string_view bytes, XmlDocPtr& document);

// The same for the page's hex text (see template_hex.h): a UTF-8 template is decoded as the
// parser reads it; one to convert is decoded whole first. 33 also for text that breaks the
// hex rules. `progress` hears how much of the text has been read, as the parser reads it.
int parseTemplateHex(std::string_view hex, XmlDocPtr& document, const HexReadProgress& progress = {});

// Parses text the engine made itself (canonical UTF-8 text): 0, 7, or 33 when it is no XML.
int parseCanonicalText(std::string_view text, XmlDocPtr& document);
