// Where the server-side checks find certificates and revocation data: files the user names, the
// system's trust store, and the URLs a certificate carries (authority information access,
// CRL distribution points).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "validation/http_exchange.h"
#include "validation/pki_handles.h"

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

// Why the chain of `certificate` to `trust` (through `untrusted`) does not verify now: OpenSSL's
// verify error, naming the certificate where it failed when that is not `certificate`
// itself; empty when it verifies.
std::string chainFailure(X509* certificate, X509_STORE* trust, STACK_OF(X509) * untrusted);

// A chain built and verified, or why it could not be.
struct ChainOutcome {
  std::vector<X509Ptr> chain;  // the leaf to its trust anchor, anchor included; empty on failure
  int error = X509_V_OK;       // OpenSSL's verify error
  std::string failure;         // the message naming the certificate and the reason
};

// Trust anchors and the pool of other certificates a chain may pass through.
class CertificateSources {
 public:
  // Anchors: the system's trust store, every certificate of `trustedFiles` and the
  // self-issued ones of `caFiles`; the others of `caFiles` join the pool. With
  // `fetchIssuers`, an issuer missing from the pool is fetched from the caIssuers URL of the
  // certificate it issued (a few hops at most); what comes is trusted only through the chain.
  CertificateSources(const std::vector<std::string>& caFiles, const std::vector<std::string>& trustedFiles,
                     bool fetchIssuers);

  X509_STORE* trust() const { return store.get(); }
  STACK_OF(X509) * pool() const { return untrusted.get(); }
  void addToPool(X509* certificate);
  void addTrustAnchor(X509* certificate);

  // The chain from `leaf` to its trust anchor, anchor included, validated at `at` (seconds
  // since 1970; now when not given); a service failure naming the certificate and OpenSSL's
  // reason when it does not verify.
  std::vector<X509Ptr> chainOf(X509* leaf, const HttpSettings& http, std::optional<long long> at = std::nullopt);
  // The same, the failure given back rather than thrown.
  ChainOutcome buildChain(X509* leaf, const HttpSettings& http, std::optional<long long> at);

 private:
  X509* issuerInPool(X509* certificate) const;
  void fetchIssuer(X509* certificate, const HttpSettings& http);

  X509StorePtr store;
  X509StackPtr untrusted;
  bool fetchIssuers;
};
