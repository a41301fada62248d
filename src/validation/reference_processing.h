// XML-Signature's reference processing: a ds:Reference dereferenced (the whole document, an
// element by its Id, or an external URI the caller maps to a file), its transforms applied
// (enveloped-signature, XPath Filter 2.0, the canonicalizations, base64) and the result written
// as octets: what its DigestValue is the digest of.
#pragma once

#include <libxml/tree.h>

#include <map>
#include <string>

#include "engine/canonical_xml.h"
#include "validation/element_index.h"

// External URIs and the files that hold what they name.
using UrlMap = std::map<std::string, std::string>;

struct ReferenceContext {
  xmlDoc* document;
  const xmlNode* signature;  // the ds:Signature the references belong to
  const ElementIndex& ids;
  const UrlMap& urls;
};

// Writes the reference's processed octets into `sink`; a ValidationProblem (Format or
// Unresolvable) when it cannot be followed.
void writeReferenceOctets(const ReferenceContext& context, const xmlNode* reference, CanonicalSink& sink);

// Checks the reference's DigestValue against its processed octets; a ValidationProblem
// naming the reference otherwise.
void checkReference(const ReferenceContext& context, const xmlNode* reference);

// How a reference is named in messages: its URI, and its Id when it has one.
std::string referenceName(const xmlNode* reference);
