// The time-stamps a signature keeps in its unsigned signature properties, each checked over
// what it covers: the SignatureTimeStamp over the canonical SignatureValue, an ArchiveTimeStamp
// over its own archive input. Extension and validation check them alike.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <vector>

#include "engine/canonical_xml.h"
#include "validation/reference_processing.h"
#include "validation/time_stamp.h"

// The token of a time-stamp property: its EncapsulatedTimeStamp's bytes; empty without one.
Der encapsulatedTimeStamp(const xmlNode* timeStamp);

// The signature's first SignatureTimeStamp, or null.
const xmlNode* signatureTimeStampOf(const xmlNode* signature);
// Its ArchiveTimeStamps, in their order.
std::vector<const xmlNode*> archiveTimeStampsOf(const xmlNode* signature);

// The digest of the signature's ds:SignatureValue canonicalized where it stands.
Der signatureValueDigest(xmlDoc* document, const xmlNode* signature, const EVP_MD* digest,
                         const Canonicalization& method = {});

// The digest of the archive input of `archiveTimeStamp`, or of one added at the end when it is
// null; a service failure when a part cannot be formed.
Der archiveInputDigest(const ReferenceContext& context, const EVP_MD* digest, const Canonicalization& method,
                       const xmlNode* archiveTimeStamp);

// The signature's SignatureTimeStamp with its token checked as a new one's is; nothing when it
// has none, a CheckFailure when it does not hold.
std::optional<TimeStamp> checkSignatureTimeStamp(xmlDoc* document, const xmlNode* signature, X509_STORE* trust);

// One ArchiveTimeStamp with its token checked over its own input; a CheckFailure otherwise.
TimeStamp checkArchiveTimeStamp(const ReferenceContext& context, const xmlNode* archiveTimeStamp, X509_STORE* trust);
