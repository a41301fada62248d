// Revocation data for one certificate: an OCSP response (RFC 6960) or a CRL (RFC 5280), each
// checked before it is kept.
#pragma once

#include <string>

#include "validation/pki_handles.h"

struct OcspQuery {
  OcspRequestPtr request;
  OcspCertIdPtr id;
  Der der;
  X509* issuer;  // borrowed: the query lives while its issuer does
};

// A request about `certificate`, issued by `issuer`, with a nonce.
OcspQuery makeOcspQuery(X509* certificate, X509* issuer);

// Checks a responder's answer to `query` about `subject`'s certificate: successful, signed by
// the issuer or a responder it authorised (chained to `trust`, with `untrusted` as
// intermediates), the same nonce where it echoes one, status good, this-update not in the
// future and next-update not past, produced no earlier than `producedNotBefore` (the signature
// time-stamp's time: only an answer made after it says the certificate was good then). A
// service failure saying which otherwise.
void checkOcspResponse(const Der& answer, const OcspQuery& query, X509_STORE* trust, STACK_OF(X509) * untrusted,
                       const std::string& subject, long long producedNotBefore);

// Checks a CRL (DER or PEM) of `issuer` for `certificate`: its signature, the certificate not
// listed, this-update no later than `issuedBy` (the time-stamp's time: a root's CRL is often
// monthly, and the one current then serves), next-update not past. Returns its DER.
Der checkCrl(const Der& crl, X509* certificate, X509* issuer, long long issuedBy);
