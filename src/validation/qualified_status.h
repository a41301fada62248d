// Whether a signature is qualified by a trusted list: its signer's certificate issued by a
// qualified CA service the list grants, stating its compliance as a qualified certificate
// (QcCompliance), and its key on a qualified signature creation device (QcSSCD in the
// certificate, or the service's QCWithSSCD qualifier).
#pragma once

#include <vector>

#include "validation/pki_handles.h"
#include "validation/trusted_list.h"

// `chain` runs from the signer's certificate to its trust anchor.
bool isQualified(const std::vector<X509Ptr>& chain, const std::vector<TrustedService>& services);
