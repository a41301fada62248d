// The values a signature keeps for its validation later: the certificates and revocation data
// of CertificateValues and RevocationValues, its own and those of every TimeStampValidationData.
#pragma once

#include <libxml/tree.h>

#include <vector>

#include "validation/pki_handles.h"
#include "validation/revocation.h"

struct KeptValues {
  std::vector<X509Ptr> certificates;
  KeptRevocationData revocation;
};

// What the signature's unsigned signature properties keep; values that cannot be read are left
// out (a validation then finds them missing).
KeptValues keptValues(const xmlNode* signature);

// The unsigned signature properties of a signature, or null.
const xmlNode* unsignedSignaturePropertiesOf(const xmlNode* signature);
