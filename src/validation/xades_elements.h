// Finding the parts of an XAdES signature in a parsed document.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <vector>

#include <openssl/x509.h>

#include "platform/linux/openssl_handles.h"

// The first child element with this name, or null (also for a null parent).
const xmlNode* childElement(const xmlNode* parent, const char* namespaceUri, const char* localName);

// Every ds:Signature of the document in document order, counter-signatures included.
std::vector<const xmlNode*> signaturesOf(const xmlDoc* document);

// An attribute's value (one without a namespace); empty without one or without the element.
std::string attributeOf(const xmlNode* element, const char* name);
// An element's text content; empty without the element.
std::string textOf(const xmlNode* element);
// An element's Id attribute; empty without one.
std::string idOf(const xmlNode* element);

// The QualifyingProperties in one of the signature's ds:Object elements, or null.
const xmlNode* qualifyingPropertiesOf(const xmlNode* signature);

// QualifyingProperties/SignedProperties/SignedSignatureProperties, or null.
const xmlNode* signedSignaturePropertiesOf(const xmlNode* signature);

// The text of the SigningTime of its signed signature properties, without the blanks XML Schema
// lets surround a time; empty without one.
std::string signingTimeTextOf(const xmlNode* signature);
// That time in seconds since 1970; nothing when it has none that reads as a time.
std::optional<long long> signingTimeOf(const xmlNode* signature);

// The certificates of ds:KeyInfo/ds:X509Data, in their order; a ValidationProblem (Format)
// when one cannot be read.
std::vector<X509Ptr> keyInfoCertificates(const xmlNode* signature);

// The bytes of an element's base64 text; empty when it is not base64.
std::string base64Content(const xmlNode* element);
