// The one Signature a template is about, and the parts of it the engine fills. Finding it
// is unambiguous or refused: a decoy elsewhere in the document is never signed, counted or
// given the engine's new elements.
#pragma once

#include <libxml/tree.h>

struct SignatureParts {
  xmlNode* signature = nullptr;
  xmlNode* signedInfo = nullptr;       // the Signature's first element child
  xmlNode* keyInfo = nullptr;          // the template's own KeyInfo, or null
  xmlNode* signatureValue = nullptr;   // the template's placeholder SignatureValue, or null
};

// 0 with the parts found. 90 when the document holds no SignedInfo, or no Signature around
// it. 33 when the Signature is ambiguous: more than one Signature or SignedInfo in the
// document, a SignedInfo that is not the Signature's first element child, more than one
// KeyInfo or SignatureValue in the Signature, QualifyingProperties already present; or when
// elements nest deeper than the engine's limit.
int locateSignature(xmlDoc* document, SignatureParts& parts);
