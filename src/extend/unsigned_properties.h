// The unsigned signature properties the extension adds, as XML text in the signature's own
// prefixes.
#pragma once

#include <string>
#include <vector>

#include "validation/pki_handles.h"
#include "extend/signature_document.h"

// SignatureTimeStamp over ds:SignatureValue in Canonical XML 1.0, holding one token.
std::string signatureTimeStampElement(const SignatureDocument& document, const Der& token);

// CertificateValues with one EncapsulatedX509Certificate per certificate.
std::string certificateValuesElement(const SignatureDocument& document, const std::vector<X509*>& certificates);

// RevocationValues with CRLValues and OCSPValues, each only where it has values.
std::string revocationValuesElement(const SignatureDocument& document, const std::vector<Der>& crls,
                                    const std::vector<Der>& ocspResponses);

// ArchiveTimeStamp (in the archive namespace) over the archive input in Canonical XML 1.0.
std::string archiveTimeStampElement(const SignatureDocument& document, const Der& token);

// TimeStampValidationData (in the archive namespace) with the CertificateValues and the
// RevocationValues of time-stamps, each only where it has values; empty when neither has.
std::string timeStampValidationDataElement(const SignatureDocument& document, const std::vector<X509*>& certificates,
                                           const std::vector<Der>& crls, const std::vector<Der>& ocspResponses);
