// The one unfinished Signature a template is about, and the parts of it the engine fills.
// Finding it is unambiguous or refused: a decoy elsewhere in the document is never signed,
// counted or given the engine's new elements. Finished signatures (a SignatureValue with a
// value) are data like any other element, and what they hold is theirs.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <unordered_set>

struct SignatureParts {
  xmlNode* signature = nullptr;
  xmlNode* signedInfo = nullptr;       // the Signature's first element child
  xmlNode* keyInfo = nullptr;          // the template's own KeyInfo, or null
  xmlNode* signatureValue = nullptr;   // the template's placeholder SignatureValue, or null
  // For a counter-signature (inside a finished Signature's CounterSignature): that Signature's
  // SignatureValue, which one of the references must name. Null for a signature of its own.
  xmlNode* countersignedValue = nullptr;
  // Ids in the document with the shape of those the engine makes.
  std::unordered_set<std::string> takenIds;
};

// 0 with the parts found. 90 when the document holds no unfinished Signature with a SignedInfo.
// 33 when the Signature is ambiguous: more than one unfinished Signature, more than one
// SignedInfo in it or outside every Signature, a SignedInfo that is not the Signature's first
// element child, more than one KeyInfo or SignatureValue in the Signature, QualifyingProperties
// of its own or outside every Signature, its Id taken by another element; or when elements
// nest deeper than the engine's limit.
int locateSignature(xmlDoc* document, SignatureParts& parts);
