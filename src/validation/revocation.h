// Revocation data for one certificate: an OCSP response (RFC 6960) or a CRL (RFC 5280), each
// checked before it is kept.
#pragma once

#include <string>
#include <vector>

#include "validation/pki_handles.h"

struct OcspQuery {
  OcspRequestPtr request;
  OcspCertIdPtr id;
  Der der;
  X509* issuer;  // borrowed: the query lives while its issuer does
};

// A request about `certificate`, issued by `issuer`, with a nonce unless `withNonce` is false.
OcspQuery makeOcspQuery(X509* certificate, X509* issuer, bool withNonce = true);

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

// OCSP responses and CRLs a signature keeps (RevocationValues, TimeStampValidationData).
struct KeptRevocationData {
  std::vector<Der> ocspResponses;
  std::vector<Der> crls;
};

// Whether `kept` holds a usable answer for `certificate`, issued by `issuer`: an OCSP response
// about it whose responder its issuer authorised and whose signature chains to `trust`, or a
// CRL its issuer signed; its next update may be past, as kept answers' are. Good: true; none
// usable: false; revoked: RevokedCertificate with the time where the source gives it.
bool checkKeptRevocationData(X509* certificate, X509* issuer, const KeptRevocationData& kept, X509_STORE* trust,
                             STACK_OF(X509) * untrusted);
