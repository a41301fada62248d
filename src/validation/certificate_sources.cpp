/*
 * Gathers certificates from files, the system's trust paths and issuer URLs, and verifies chains
 * with OpenSSL. CertificateSources keeps two shared collections: the X509_STORE of anchors, and
 * the untrusted pool, a stack that a chain may pass through but that gives no trust of its own.
 * buildChain first walks up from the leaf through the pool, fetching a missing issuer over HTTP
 * when allowed, only to fill the pool. X509_verify_cert then builds and checks the path from the
 * store and the pool. The free functions take http(s) URLs from a certificate's extensions and
 * turn verify errors into text.
 */
#include "validation/certificate_sources.h"

#include <openssl/pem.h>

#include "validation/check_failure.h"
#include "platform/whole_files.h"

namespace {

// Chains longer than this are not followed, and no more issuers than this are fetched for one.
constexpr int kMaximumChainLength = 8;
constexpr int kMaximumIssuerFetches = 4;

std::string uriOf(const GENERAL_NAME* name) {
  if (name->type != GEN_URI) return {};
  const ASN1_IA5STRING* uri = name->d.uniformResourceIdentifier;
  std::string url(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)), static_cast<std::size_t>(ASN1_STRING_length(uri)));
  return isHttpUrl(url) ? url : std::string();
}

Der readFile(const std::string& path) {
  std::string text;
  // An unreadable file is the command's fault, hence a usage failure rather than a service one.
  if (!readWholeFile(path, text)) throw CheckFailure(FailureKind::Usage, "cannot read " + path);
  return Der(text.begin(), text.end());
}

}  // namespace

X509Ptr parseCertificate(const Der& bytes) { return parseDerOrPem<X509Ptr>(bytes, d2i_X509, PEM_read_bio_X509); }

std::vector<X509Ptr> readCertificateFile(const std::string& path) {
  const Der bytes = readFile(path);
  std::vector<X509Ptr> certificates;
  // The whole file is read as PEM first; each certificate PEM_read_bio_X509 yields is kept, in
  // file order, until it returns null.
  BioPtr text(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  while (X509* certificate = PEM_read_bio_X509(text.get(), nullptr, nullptr, nullptr)) certificates.emplace_back(certificate);
  // Only a file with no PEM certificate at all is retried as a single DER certificate.
  if (certificates.empty()) {
    if (X509Ptr der = parseCertificate(bytes)) certificates.push_back(std::move(der));
  }
  if (certificates.empty()) throw CheckFailure(FailureKind::Usage, path + " holds no certificate");
  return certificates;
}

std::vector<std::string> accessUrls(X509* certificate, AccessMethod method) {
  InfoAccessPtr access(static_cast<AUTHORITY_INFO_ACCESS*>(X509_get_ext_d2i(certificate, NID_info_access, nullptr, nullptr)));
  const int wanted = method == AccessMethod::Ocsp ? NID_ad_OCSP : NID_ad_ca_issuers;
  std::vector<std::string> urls;
  // A certificate without the extension gives a null handle and so an empty list.
  for (int i = 0; access && i < sk_ACCESS_DESCRIPTION_num(access.get()); ++i) {
    const ACCESS_DESCRIPTION* description = sk_ACCESS_DESCRIPTION_value(access.get(), i);
    if (OBJ_obj2nid(description->method) != wanted) continue;
    if (std::string url = uriOf(description->location); !url.empty()) urls.push_back(url);
  }
  return urls;
}

std::vector<std::string> crlUrls(X509* certificate) {
  DistributionPointsPtr points(static_cast<CRL_DIST_POINTS*>(X509_get_ext_d2i(certificate, NID_crl_distribution_points, nullptr, nullptr)));
  std::vector<std::string> urls;
  for (int i = 0; points && i < sk_DIST_POINT_num(points.get()); ++i) {
    const DIST_POINT* point = sk_DIST_POINT_value(points.get(), i);
    // Type 0 is a full name (a list of GeneralNames); a point named only relative to its issuer,
    // or with no name, yields no URL.
    if (point->distpoint == nullptr || point->distpoint->type != 0) continue;
    const GENERAL_NAMES* names = point->distpoint->name.fullname;
    for (int j = 0; j < sk_GENERAL_NAME_num(names); ++j) {
      if (std::string url = uriOf(sk_GENERAL_NAME_value(names, j)); !url.empty()) urls.push_back(url);
    }
  }
  return urls;
}

// X509_check_issued compares names, key identifiers and key usage; no signature is checked here.
bool isSelfIssued(X509* certificate) { return X509_check_issued(certificate, certificate) == X509_V_OK; }

namespace {

std::string failureOf(X509_STORE_CTX* context, X509* certificate) {
  X509* failing = X509_STORE_CTX_get_current_cert(context);
  // The certificate where verification stopped is named only when it differs from `certificate`;
  // otherwise the text is OpenSSL's reason alone.
  const std::string where = failing != nullptr && X509_cmp(failing, certificate) != 0 ? " (at " + subjectLine(failing) + ")" : "";
  return X509_verify_cert_error_string(X509_STORE_CTX_get_error(context)) + where;
}

}  // namespace

std::string chainFailure(X509* certificate, X509_STORE* trust, STACK_OF(X509) * untrusted) {
  X509StoreCtxPtr context(X509_STORE_CTX_new());
  // A context that cannot be made or set up is returned as a reason, like a failed verification,
  // rather than thrown.
  if (!context || X509_STORE_CTX_init(context.get(), trust, certificate, untrusted) != 1) return "it could not be checked";
  return X509_verify_cert(context.get()) == 1 ? std::string() : failureOf(context.get(), certificate);
}

CertificateSources::CertificateSources(const std::vector<std::string>& caFiles, const std::vector<std::string>& trustedFiles,
                                       bool fetchIssuers)
    : store(X509_STORE_new()), untrusted(sk_X509_new_null()), fetchIssuers(fetchIssuers) {
  if (!store || !untrusted) failService("no certificate store could be made");
  // The system's default certificate locations are anchors too, besides the files given.
  X509_STORE_set_default_paths(store.get());
  // A --tsa-ca may be an intermediate: it is trusted as given.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
  for (const std::string& path : trustedFiles) {
    // X509_STORE_add_cert takes its own reference, so the store keeps each anchor after the file's
    // handles are freed.
    for (X509Ptr& certificate : readCertificateFile(path)) X509_STORE_add_cert(store.get(), certificate.get());
  }
  for (const std::string& path : caFiles) {
    for (X509Ptr& certificate : readCertificateFile(path)) {
      // A self-issued CA certificate becomes an anchor and is also pooled; any other is only
      // pooled, so it counts only if its chain reaches an anchor.
      if (isSelfIssued(certificate.get())) X509_STORE_add_cert(store.get(), certificate.get());
      addToPool(certificate.get());
    }
  }
}

void CertificateSources::addTrustAnchor(X509* certificate) { X509_STORE_add_cert(store.get(), certificate); }

void CertificateSources::addToPool(X509* certificate) {
  // A linear scan with X509_cmp skips duplicates: adding the same certificate twice leaves one
  // entry.
  for (int i = 0; i < sk_X509_num(untrusted.get()); ++i) {
    if (X509_cmp(sk_X509_value(untrusted.get(), i), certificate) == 0) return;
  }
  // The pool takes its own reference, apart from the caller's handle.
  X509_up_ref(certificate);
  sk_X509_push(untrusted.get(), certificate);
}

X509* CertificateSources::issuerInPool(X509* certificate) const {
  for (int i = 0; i < sk_X509_num(untrusted.get()); ++i) {
    X509* candidate = sk_X509_value(untrusted.get(), i);
    // The first matching candidate wins; the signature is left to X509_verify_cert.
    if (X509_check_issued(candidate, certificate) == X509_V_OK) return candidate;
  }
  return nullptr;
}

void CertificateSources::fetchIssuer(X509* certificate, const HttpSettings& http) {
  // URLs are tried in the extension's order; an answer that is not a certificate, or not this
  // one's issuer, moves on to the next URL, while a transfer failure throws out of httpGet.
  for (const std::string& url : accessUrls(certificate, AccessMethod::CaIssuers)) {
    X509Ptr issuer = parseCertificate(httpGet(url, http, "the issuer certificate of " + subjectLine(certificate)));
    if (issuer && X509_check_issued(issuer.get(), certificate) == X509_V_OK) {
      addToPool(issuer.get());
      return;
    }
  }
}

ChainOutcome CertificateSources::buildChain(X509* leaf, const HttpSettings& http, std::optional<long long> at) {
  X509* current = leaf;
  int fetches = 0;
  for (int length = 0; length < kMaximumChainLength && !isSelfIssued(current); ++length) {
    // fetches++ runs only when an issuer is missing and fetching is on, so the values 0 to 3 pass
    // and at most four fetches happen per call; example: leaf, two intermediates absent from the
    // pool, root in the store gives two fetches, then a third attempt for the root's issuer if the
    // second intermediate lacks a pooled issuer.
    if (issuerInPool(current) == nullptr && fetchIssuers && fetches++ < kMaximumIssuerFetches) fetchIssuer(current, http);
    X509* issuer = issuerInPool(current);
    if (issuer == nullptr) break;  // the store may hold it
    current = issuer;
  }
  // The walk above only fills the pool; the certificates it visited are not passed on, since
  // X509_verify_cert searches store and pool itself.
  X509StoreCtxPtr context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store.get(), leaf, untrusted.get()) != 1) {
    failService("the chain of " + subjectLine(leaf) + " could not be checked");
  }
  if (at) X509_STORE_CTX_set_time(context.get(), 0, static_cast<time_t>(*at));
  ChainOutcome outcome;
  if (X509_verify_cert(context.get()) != 1) {
    outcome.error = X509_STORE_CTX_get_error(context.get());
    outcome.failure = "the certificate chain of " + subjectLine(leaf) + " does not verify: " + failureOf(context.get(), leaf);
    return outcome;
  }
  // The verified path runs leaf first, anchor last; each certificate gets one more reference for
  // its X509Ptr in the outcome.
  X509StackPtr chain(X509_STORE_CTX_get1_chain(context.get()));
  for (int i = 0; i < sk_X509_num(chain.get()); ++i) {
    X509* certificate = sk_X509_value(chain.get(), i);
    X509_up_ref(certificate);
    outcome.chain.emplace_back(certificate);
  }
  return outcome;
}

std::vector<X509Ptr> CertificateSources::chainOf(X509* leaf, const HttpSettings& http, std::optional<long long> at) {
  ChainOutcome outcome = buildChain(leaf, http, at);
  // The thrown form of buildChain's result; the message names the leaf and OpenSSL's reason.
  if (outcome.error != X509_V_OK) failService(outcome.failure);
  return std::move(outcome.chain);
}
