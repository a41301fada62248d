/*
 * Checks a certificate's revocation status from OCSP responses or CRLs, either fetched now or kept
 * in a signature. makeOcspQuery builds the request and keeps its CertID and issuer.
 * checkOcspResponse later uses these to check the response's form, nonce, signer, signature,
 * status, currency and production time. checkCrl checks a fetched CRL's signer, its entries and
 * its timing. checkKeptRevocationData tries kept OCSP responses first, then kept CRLs. It skips
 * unusable values and lets a revocation end the check.
 */
#include "validation/revocation.h"

#include <openssl/pem.h>

#include "validation/certificate_sources.h"
#include "validation/clock_skew.h"
#include "validation/check_failure.h"

namespace {

[[noreturn]] void failOcsp(const std::string& subject, const std::string& why) {
  failService("the OCSP response for " + subject + " " + why);
}

OcspBasicPtr successfulBasicResponse(const Der& answer, const std::string& subject) {
  const unsigned char* in = answer.data();
  OcspResponsePtr response(d2i_OCSP_RESPONSE(nullptr, &in, static_cast<long>(answer.size())));
  // Bytes left after the parsed response count as not being an OCSP response.
  if (!response || in != answer.data() + answer.size()) failOcsp(subject, "is not an OCSP response");
  const int status = OCSP_response_status(response.get());
  if (status != OCSP_RESPONSE_STATUS_SUCCESSFUL) {
    failOcsp(subject, std::string("is not successful: ") + OCSP_response_status_str(status));
  }
  // The basic response is a separate reference owned by basic, so it stays valid after response is
  // freed on return.
  OcspBasicPtr basic(OCSP_response_get1_basic(response.get()));
  if (!basic) failOcsp(subject, "holds no basic response");
  return basic;
}

// The issuer itself, or a certificate it issued with the OCSP-signing usage (RFC 6960, 4.2.2.2);
// the signer, for messages. OpenSSL's own check reports such a signer only as an untrusted root.
X509* checkResponderAuthorised(OCSP_BASICRESP* basic, STACK_OF(X509) * untrusted, X509* issuer,
                               const std::string& subject) {
  X509* signer = nullptr;
  // The signer is looked for among the response's own certificates and in untrusted.
  if (OCSP_resp_get0_signer(basic, &signer, untrusted) != 1 || signer == nullptr) {
    failOcsp(subject, "names no certificate of its signer");
  }
  // Delegation needs all three: issued by the issuer, an extended key usage extension present, and
  // the OCSP-signing purpose in it.
  const bool delegated = X509_check_issued(issuer, signer) == X509_V_OK &&
                         (X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) != 0 &&
                         (X509_get_extended_key_usage(signer) & XKU_OCSP_SIGN) != 0;
  // An issuer answering for its own certificate is accepted without any key usage.
  if (X509_cmp(signer, issuer) != 0 && !delegated) {
    failOcsp(subject, "is signed by " + subjectLine(signer) + ", whom its issuer did not authorise to answer for it");
  }
  return signer;
}

// `current`: this-update not in the future and next-update not past (an answer fetched now);
// otherwise an answer kept in a signature, whose next-update may well be past.
void checkCertificateStatus(OCSP_BASICRESP* basic, OCSP_CERTID* id, const std::string& subject, bool current = true) {
  int status = 0;
  int reason = 0;
  ASN1_GENERALIZEDTIME* revoked = nullptr;
  ASN1_GENERALIZEDTIME* thisUpdate = nullptr;
  ASN1_GENERALIZEDTIME* nextUpdate = nullptr;
  if (OCSP_resp_find_status(basic, id, &status, &reason, &revoked, &thisUpdate, &nextUpdate) != 1) {
    failOcsp(subject, "says nothing about that certificate");
  }
  if (status == V_OCSP_CERTSTATUS_REVOKED) {
    // reason is -1 when the response gives none, and then no parenthesis is added.
    const std::string why = reason >= 0 ? std::string(" (") + OCSP_crl_reason_str(reason) + ")" : "";
    failRevoked("the OCSP responder says " + subject + " is revoked" + why, secondsOf(revoked));
  }
  if (status != V_OCSP_CERTSTATUS_GOOD) failOcsp(subject, "gives the status " + std::string(OCSP_cert_status_str(status)));
  // kClockSkewSeconds widens both bounds, and -1 sets no maximum age for this-update.
  if (current && OCSP_check_validity(thisUpdate, nextUpdate, kClockSkewSeconds, -1) != 1) {
    failOcsp(subject, "is not current (this-update in the future or next-update past)");
  }
}

// Issued by `issuedBy` (a CRL issued later says nothing of the certificate then) and not yet
// replaced now.
bool isCurrent(const X509_CRL* crl, long long issuedBy) {
  const std::optional<long long> thisUpdate = secondsOf(X509_CRL_get0_lastUpdate(crl));
  const ASN1_TIME* next = X509_CRL_get0_nextUpdate(crl);
  // For example, a CRL whose this-update falls after the time-stamp fails even when it is fresh. A
  // missing next-update counts as not yet replaced.
  return thisUpdate && *thisUpdate <= issuedBy && (next == nullptr || X509_cmp_time(next, nullptr) > 0);
}

// The reason code of a CRL entry, or -1 where it gives none.
int crlReasonOf(X509_REVOKED* entry) {
  std::unique_ptr<ASN1_ENUMERATED, OpenSslDeleter<ASN1_ENUMERATED_free>> reason(
      static_cast<ASN1_ENUMERATED*>(X509_REVOKED_get_ext_d2i(entry, NID_crl_reason, nullptr, nullptr)));
  return reason ? static_cast<int>(ASN1_ENUMERATED_get(reason.get())) : -1;
}

// Kept and fetched CRLs may come in either DER or PEM.
X509CrlPtr parseCrl(const Der& bytes) { return parseDerOrPem<X509CrlPtr>(bytes, d2i_X509_CRL, PEM_read_bio_X509_CRL); }

}  // namespace

OcspQuery makeOcspQuery(X509* certificate, X509* issuer, bool withNonce) {
  // The query keeps its own CertID for matching the answer, while a duplicate is handed to the
  // request.
  OcspQuery query{OcspRequestPtr(OCSP_REQUEST_new()), OcspCertIdPtr(OCSP_cert_to_id(EVP_sha1(), certificate, issuer)), {},
                  issuer};
  OCSP_CERTID* requested = query.id ? OCSP_CERTID_dup(query.id.get()) : nullptr;
  // add0 takes ownership of the duplicate, so requested is freed here only when it could not be
  // added.
  if (!query.request || requested == nullptr || OCSP_request_add0_id(query.request.get(), requested) == nullptr) {
    OCSP_CERTID_free(requested);
    failService("the OCSP request for " + subjectLine(certificate) + " could not be made");
  }
  // A null value with length -1 makes OpenSSL generate a random nonce.
  if (withNonce) OCSP_request_add1_nonce(query.request.get(), nullptr, -1);
  query.der = derOf(query.request.get(), i2d_OCSP_REQUEST);
  return query;
}

void checkOcspResponse(const Der& answer, const OcspQuery& query, X509_STORE* trust, STACK_OF(X509) * untrusted,
                       const std::string& subject, long long producedNotBefore) {
  OcspBasicPtr basic = successfulBasicResponse(answer, subject);
  // A responder that echoes no nonce (a pre-produced response) is accepted; a different one is not.
  if (OCSP_check_nonce(query.request.get(), basic.get()) == 0) failOcsp(subject, "carries another nonce than the request's");
  X509* signer = checkResponderAuthorised(basic.get(), untrusted, query.issuer, subject);
  if (OCSP_basic_verify(basic.get(), untrusted, trust, 0) != 1) {
    // Read before chainFailure runs, since openSslReason empties the error queue.
    const std::string reason = openSslReason();
    // The chain's own failure is preferred when chainFailure names one; OpenSSL's reason is the
    // fallback.
    const std::string chain = chainFailure(signer, trust, untrusted);
    failOcsp(subject, "signed by " + subjectLine(signer) + " does not verify: " + (chain.empty() ? reason : chain));
  }
  checkCertificateStatus(basic.get(), query.id.get(), subject);
  const std::optional<long long> produced = secondsOf(OCSP_resp_get0_produced_at(basic.get()));
  // A production time that cannot be read fails the same way as one that is too early.
  if (!produced || *produced < producedNotBefore) {
    failOcsp(subject, "was produced before the signature's time-stamp (a responder's answer made in advance)");
  }
}

Der checkCrl(const Der& bytes, X509* certificate, X509* issuer, long long issuedBy) {
  const std::string subject = subjectLine(certificate);
  X509CrlPtr crl = parseCrl(bytes);
  if (!crl) failService("the CRL for " + subject + " cannot be read");
  EVP_PKEY* key = X509_get0_pubkey(issuer);
  // A matching issuer name, a key and a good signature are all required; any one missing fails the
  // same way.
  if (X509_NAME_cmp(X509_CRL_get_issuer(crl.get()), X509_get_subject_name(issuer)) != 0 || key == nullptr ||
      X509_CRL_verify(crl.get(), key) != 1) {
    failService("the CRL for " + subject + " is not signed by its issuer");
  }
  X509_REVOKED* entry = nullptr;
  // Listing is checked before timing, so a listed certificate is reported as revoked even from a
  // CRL that is not current.
  if (X509_CRL_get0_by_cert(crl.get(), &entry, certificate) == 1) {
    const int reason = crlReasonOf(entry);
    const std::string why = reason >= 0 ? std::string(" (") + OCSP_crl_reason_str(reason) + ")" : "";
    failRevoked("the CRL of " + subjectLine(issuer) + " lists " + subject + " as revoked" + why,
                secondsOf(X509_REVOKED_get0_revocationDate(entry)));
  }
  if (!isCurrent(crl.get(), issuedBy)) {
    failService("the CRL for " + subject + " is not current (issued after the time-stamp, or its next update is past)");
  }
  // The CRL is returned re-encoded as DER, whatever form it came in.
  return derOf(crl.get(), i2d_X509_CRL);
}

namespace {

// The revocation data of `kept` that speaks of the certificate, checked as its source demands;
// a service failure (an unusable value) is skipped.
bool statusFromOcsp(const Der& response, const OcspQuery& query, X509_STORE* trust, STACK_OF(X509) * untrusted,
                    const std::string& subject) {
  try {
    // Unlike checkOcspResponse, there is no nonce or production-time check here, and the status is
    // checked with current set to false.
    OcspBasicPtr basic = successfulBasicResponse(response, subject);
    checkResponderAuthorised(basic.get(), untrusted, query.issuer, subject);
    if (OCSP_basic_verify(basic.get(), untrusted, trust, 0) != 1) {
      // Called only to empty OpenSSL's error queue.
      openSslReason();
      return false;
    }
    checkCertificateStatus(basic.get(), query.id.get(), subject, false);
    return true;
  } catch (const RevokedCertificate&) {
    // Caught first, so a revocation leaves the function instead of being treated as an unusable
    // value.
    throw;
  } catch (const CheckFailure&) {
    return false;
  }
}

}  // namespace

bool checkKeptRevocationData(X509* certificate, X509* issuer, const KeptRevocationData& kept, X509_STORE* trust,
                             STACK_OF(X509) * untrusted) {
  const std::string subject = subjectLine(certificate);
  // Built without a nonce; only its CertID and issuer are used here.
  const OcspQuery query = makeOcspQuery(certificate, issuer, false);
  for (const Der& response : kept.ocspResponses) {
    // The first kept OCSP response that is usable and says good settles the status.
    if (statusFromOcsp(response, query, trust, untrusted, subject)) return true;
  }
  for (const Der& crl : kept.crls) {
    X509CrlPtr parsed = parseCrl(crl);
    EVP_PKEY* key = X509_get0_pubkey(issuer);
    if (!parsed || X509_NAME_cmp(X509_CRL_get_issuer(parsed.get()), X509_get_subject_name(issuer)) != 0 ||
        key == nullptr || X509_CRL_verify(parsed.get(), key) != 1) {
      // A CRL that does not parse, or that is not signed by the issuer, is skipped.
      continue;
    }
    X509_REVOKED* entry = nullptr;
    if (X509_CRL_get0_by_cert(parsed.get(), &entry, certificate) == 1) {
      failRevoked("the CRL of " + subjectLine(issuer) + " kept in the signature lists " + subject + " as revoked",
                  secondsOf(X509_REVOKED_get0_revocationDate(entry)));
    }
    // The first CRL that verifies and does not list the certificate settles the status as good, so
    // later CRLs are not read.
    return true;
  }
  // False means that no kept value could speak for the certificate.
  return false;
}
