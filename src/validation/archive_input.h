// The octets an archive time-stamp covers (ETSI EN 319 132-1, 5.5.2.2): each reference's
// processed octets in SignedInfo's order; SignedInfo, SignatureValue and KeyInfo; the unsigned
// signature properties before the time-stamp, in their order; the ds:Object elements but the
// one with QualifyingProperties. Every element is canonicalized by the time-stamp's method.
#pragma once

#include <libxml/tree.h>

#include "engine/canonical_xml.h"
#include "validation/reference_processing.h"

// The input of `archiveTimeStamp`, or, when it is null, of one added at the end of the
// unsigned signature properties; a ValidationProblem when a part cannot be written.
void writeArchiveInput(const ReferenceContext& context, const Canonicalization& method,
                       const xmlNode* archiveTimeStamp, CanonicalSink& sink);
