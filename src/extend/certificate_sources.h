// Where the extension finds certificates and revocation data: files the user names, the
// system's trust store, and the URLs a certificate carries (authority information access,
// CRL distribution points).
#pragma once

#include <string>
#include <vector>

#include "extend/http_exchange.h"
#include "extend/pki_handles.h"

// The certificates of a PEM or DER file; a usage failure when it holds none.
std::vector<X509Ptr> readCertificateFile(const std::string& path);

// A certificate parsed from a DER or PEM answer; null when it is neither.
X509Ptr parseCertificate(const Der& bytes);

enum class AccessMethod { CaIssuers, Ocsp };
// The http(s) URLs of the certificate's authority information access for `method`.
std::vector<std::string> accessUrls(X509* certificate, AccessMethod method);
// The http(s) URLs of its CRL distribution points.
std::vector<std::string> crlUrls(X509* certificate);

bool isSelfIssued(X509* certificate);

// Trust anchors and the pool of other certificates a chain may pass through.
class CertificateSources {
 public:
  // Anchors: the system's trust store, every certificate of `trustedFiles` and the
  // self-issued ones of `caFiles`; the others of `caFiles` join the pool.
  CertificateSources(const std::vector<std::string>& caFiles, const std::vector<std::string>& trustedFiles);

  X509_STORE* trust() const { return store.get(); }
  STACK_OF(X509) * pool() const { return untrusted.get(); }
  void addToPool(X509* certificate);

  // The chain from `leaf` to its trust anchor, anchor included, issuers missing from the pool
  // fetched from caIssuers URLs; a service failure saying why when it does not verify.
  std::vector<X509Ptr> chainOf(X509* leaf, const HttpLimits& limits);

 private:
  X509* issuerInPool(X509* certificate) const;
  void fetchIssuer(X509* certificate, const HttpLimits& limits);

  X509StorePtr store;
  X509StackPtr untrusted;
};
