// The certificates and revocation data that let a chain be validated later: gathered for the
// signer's chain and the time-stamping units', each answer checked before it is kept.
#pragma once

#include <vector>

#include "validation/certificate_sources.h"
#include "validation/http_exchange.h"
#include "validation/pki_handles.h"

// What revocation data must be to count: an OCSP response produced no earlier than
// `producedNotBefore`, a CRL issued no later than `crlIssuedBy`.
struct RevocationWindow {
  long long producedNotBefore;
  long long crlIssuedBy;
};

class ValidationData {
 public:
  // Certificates in `carried` (those the signature already holds) are not added again.
  ValidationData(CertificateSources& sources, const HttpSettings& http, std::vector<X509Ptr> carried);

  // The chain of `leaf` validated at `at`: its certificates not carried yet, and for every one
  // but the trust anchor an OCSP response produced no earlier than `at` or a CRL issued by
  // then. A revoked certificate anywhere ends the run.
  void addChain(X509* leaf, long long at);

  // Revocation data for one certificate, issued by `issuer`, within `window`, each source
  // tried in turn.
  void addRevocationData(X509* certificate, X509* issuer, RevocationWindow window);

  const std::vector<X509*>& certificates() const { return added; }
  const std::vector<Der>& crls() const { return crlValues; }
  const std::vector<Der>& ocspResponses() const { return ocspValues; }

 private:
  CertificateSources& sources;
  const HttpSettings& http;
  std::vector<X509Ptr> held;   // carried certificates and the chains' own
  std::vector<X509*> added;    // borrowed from `held`
  std::vector<Der> crlValues;
  std::vector<Der> ocspValues;
};
