// What the windows that ask for consent show of a signature the engine is about to make.
#pragma once

#include <libxml/tree.h>

#include <cstddef>

#include "certs/signature_disclosure.h"

// The document's element, its size as sent, and the data references of `signedInfo` (the
// signed properties' left out); its text written canonically, as it is signed, while `document`
// lives.
SignatureDisclosure discloseSignature(const xmlDoc* document, xmlNode* signature, xmlNode* signedInfo,
                                      std::size_t documentBytes);
