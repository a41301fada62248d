#include "extend/signature_extender.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>

#include "extend/certificate_sources.h"
#include "extend/extend_failure.h"
#include "extend/revocation.h"
#include "extend/signature_document.h"
#include "extend/time_stamp.h"
#include "extend/unsigned_properties.h"

namespace {

constexpr char kTimeStampQueryType[] = "application/timestamp-query";
constexpr char kOcspRequestType[] = "application/ocsp-request";

class Stopwatch {
 public:
  std::string elapsed() const {
    const auto taken = std::chrono::steady_clock::now() - start;
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(taken).count()) + " ms";
  }

 private:
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

struct RevocationData {
  std::vector<Der> crls;
  std::vector<Der> ocspResponses;
};

void addOnce(std::vector<Der>& values, Der value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(std::move(value));
}

TimeStamp timeStamp(const SignatureDocument& document, const ExtendOptions& options, CertificateSources& sources,
                    ExtendOutcome& outcome) {
  if (options.tsaUrl.empty()) throw ExtendFailure(FailureKind::Usage, "a time-stamp is needed: name the authority with --tsa URL");
  const Stopwatch stopwatch;
  const TimeStampRequest request = makeTimeStampRequest(document.signatureValueDigest(options.digest), options.digest);
  const Der answer = httpPost(options.tsaUrl, kTimeStampQueryType, request.der, options.limits, "the time-stamping authority");
  TimeStamp stamp = checkTimeStampResponse(answer, request, sources.trust());
  outcome.report.push_back("SignatureTimeStamp: " + stamp.time + " from " + subjectLine(stamp.signer.get()) + " (" +
                           stopwatch.elapsed() + ")");
  return stamp;
}

// An OCSP response from the first of the certificate's responders that gives a good one, else
// a CRL from the first of its distribution points that does. A revoked certificate ends the
// run at once; a source that fails gives way to the next, and the last one's failure is told.
void addRevocationData(X509* certificate, X509* issuer, long long producedNotBefore, const ExtendOptions& options,
                       CertificateSources& sources, RevocationData& data) {
  const std::string subject = subjectLine(certificate);
  std::string lastFailure = subject + " names neither an OCSP responder nor a CRL distribution point";
  const auto tried = [&lastFailure](const std::function<void()>& attempt) {
    try {
      attempt();
      return true;
    } catch (const RevokedCertificate&) {
      throw;
    } catch (const ExtendFailure& failure) {
      lastFailure = failure.what();
      return false;
    }
  };
  for (const std::string& responder : accessUrls(certificate, AccessMethod::Ocsp)) {
    if (tried([&] {
          const OcspQuery query = makeOcspQuery(certificate, issuer);
          Der answer = httpPost(responder, kOcspRequestType, query.der, options.limits, "the OCSP responder for " + subject);
          checkOcspResponse(answer, query, sources.trust(), sources.pool(), subject, producedNotBefore);
          addOnce(data.ocspResponses, std::move(answer));
        })) {
      return;
    }
  }
  for (const std::string& point : crlUrls(certificate)) {
    if (tried([&] {
          const Der crl = httpGet(point, options.limits, "the CRL distribution point of " + subject);
          addOnce(data.crls, checkCrl(crl, certificate, issuer));
        })) {
      return;
    }
  }
  failService(lastFailure);
}

bool isAmong(const std::vector<X509*>& certificates, X509* certificate) {
  return std::any_of(certificates.begin(), certificates.end(), [&](X509* c) { return X509_cmp(c, certificate) == 0; });
}

std::string validationData(const SignatureDocument& document, const TimeStamp& stamp, const ExtendOptions& options,
                           CertificateSources& sources, ExtendOutcome& outcome) {
  const Stopwatch stopwatch;
  const std::vector<X509Ptr> keyInfo = document.keyInfoCertificates();
  if (keyInfo.empty()) failNotExtendable("the signature's KeyInfo holds no certificate");
  for (const X509Ptr& certificate : keyInfo) sources.addToPool(certificate.get());
  for (const X509Ptr& certificate : stamp.certificates) sources.addToPool(certificate.get());

  std::vector<X509*> alreadyThere;
  for (const X509Ptr& certificate : keyInfo) alreadyThere.push_back(certificate.get());
  std::vector<X509*> values;
  RevocationData revocation;
  std::vector<std::vector<X509Ptr>> chains;
  chains.push_back(sources.chainOf(keyInfo.front().get(), options.limits));
  chains.push_back(sources.chainOf(stamp.signer.get(), options.limits));
  for (const std::vector<X509Ptr>& chain : chains) {
    // Every certificate but the trust anchor, which ends the chain.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      addRevocationData(chain[i].get(), chain[i + 1].get(), stamp.genTime, options, sources, revocation);
    }
    for (const X509Ptr& certificate : chain) {
      if (isAmong(alreadyThere, certificate.get())) continue;
      alreadyThere.push_back(certificate.get());
      values.push_back(certificate.get());
    }
  }
  outcome.report.push_back("CertificateValues: " + std::to_string(values.size()) + " certificates; RevocationValues: " +
                           std::to_string(revocation.ocspResponses.size()) + " OCSP responses, " +
                           std::to_string(revocation.crls.size()) + " CRLs (" + stopwatch.elapsed() + ")");
  return certificateValuesElement(document, values) +
         revocationValuesElement(document, revocation.crls, revocation.ocspResponses);
}

std::string extend(std::string text, const ExtendOptions& options, ExtendOutcome& outcome) {
  const SignatureDocument document(std::move(text), options.signatureId);
  CertificateSources sources(options.caFiles, options.tsaCaFiles);
  if (options.level == ExtensionLevel::T && document.hasSignatureTimeStamp()) {
    failNotExtendable("the signature already has a SignatureTimeStamp");
  }
  if (options.level == ExtensionLevel::LT && document.hasValidationData()) {
    failNotExtendable("the signature already has CertificateValues or RevocationValues");
  }
  std::string added;
  TimeStamp stamp;
  if (document.hasSignatureTimeStamp()) {
    stamp = readTimeStampToken(document.firstTimeStampToken());
  } else {
    stamp = timeStamp(document, options, sources, outcome);
    added = signatureTimeStampElement(document, stamp.token);
  }
  checkTimeStampTime(stamp, std::time(nullptr), document.signingTime(), options.signingTimeTolerance);
  if (options.level == ExtensionLevel::LT) added += validationData(document, stamp, options, sources, outcome);
  return document.withUnsignedSignatureProperties(added);
}

}  // namespace

ExtendOutcome extendSignature(std::string document, const ExtendOptions& options) {
  ExtendOutcome outcome;
  try {
    outcome.document = extend(std::move(document), options, outcome);
  } catch (const ExtendFailure& failure) {
    outcome.exitCode = static_cast<int>(failure.kind());
    outcome.message = failure.what();
    outcome.document.clear();
  } catch (const std::bad_alloc&) {
    outcome.exitCode = static_cast<int>(FailureKind::Service);
    outcome.message = "out of memory";
  }
  return outcome;
}
