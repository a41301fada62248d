// XPath over a signature document, with the prefixes "ds" (XML-Signature) and "xades"
// (XAdES 1.3.2) bound whatever prefixes the document itself uses.
#pragma once

#include "engine/libxml_handles.h"

// Null when no context can be made.
XPathContextPtr newSignatureXPathContext(xmlDoc* document);

// The result of an expression, or null when it fails or gives no node set.
XPathObjectPtr evaluateNodeSet(xmlXPathContext* context, const char* expression);

// The first node, in document order, that the expression selects; null when it fails or
// selects nothing.
xmlNode* firstSelected(xmlXPathContext* context, const char* expression);
