#include "validation/validation_data.h"

#include <algorithm>
#include <functional>

#include "validation/check_failure.h"
#include "validation/revocation.h"

namespace {

constexpr char kOcspRequestType[] = "application/ocsp-request";

void addOnce(std::vector<Der>& values, Der value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(std::move(value));
}

bool isAmong(const std::vector<X509Ptr>& certificates, X509* certificate) {
  return std::any_of(certificates.begin(), certificates.end(),
                     [&](const X509Ptr& c) { return X509_cmp(c.get(), certificate) == 0; });
}

}  // namespace

ValidationData::ValidationData(CertificateSources& sources, const HttpSettings& http, std::vector<X509Ptr> carried)
    : sources(sources), http(http), held(std::move(carried)) {
  for (const X509Ptr& certificate : held) sources.addToPool(certificate.get());
}

void ValidationData::addChain(X509* leaf, long long at) {
  const std::vector<X509Ptr> chain = sources.chainOf(leaf, http, at);
  // Every certificate but the trust anchor, which ends the chain.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) addRevocationData(chain[i].get(), chain[i + 1].get(), {at, at});
  for (const X509Ptr& certificate : chain) {
    if (isAmong(held, certificate.get())) continue;
    X509_up_ref(certificate.get());
    held.emplace_back(certificate.get());
    added.push_back(certificate.get());
  }
}

// An OCSP response from the first of the certificate's responders that gives a good one, else
// a CRL from the first of its distribution points that does. A revoked certificate ends the
// run at once; a source that fails gives way to the next, and the last one's failure is told.
void ValidationData::addRevocationData(X509* certificate, X509* issuer, RevocationWindow window) {
  const std::string subject = subjectLine(certificate);
  std::string lastFailure = subject + " names neither an OCSP responder nor a CRL distribution point";
  const auto tried = [&lastFailure](const std::function<void()>& attempt) {
    try {
      attempt();
      return true;
    } catch (const RevokedCertificate&) {
      throw;
    } catch (const CheckFailure& failure) {
      lastFailure = failure.what();
      return false;
    }
  };
  for (const std::string& responder : accessUrls(certificate, AccessMethod::Ocsp)) {
    if (tried([&] {
          const OcspQuery query = makeOcspQuery(certificate, issuer);
          Der answer = httpPost(responder, kOcspRequestType, query.der, http, "the OCSP responder for " + subject);
          checkOcspResponse(answer, query, sources.trust(), sources.pool(), subject, window.producedNotBefore);
          addOnce(ocspValues, std::move(answer));
        })) {
      return;
    }
  }
  for (const std::string& point : crlUrls(certificate)) {
    if (tried([&] {
          const Der crl = httpGet(point, http, "the CRL distribution point of " + subject);
          addOnce(crlValues, checkCrl(crl, certificate, issuer, window.crlIssuedBy));
        })) {
      return;
    }
  }
  failService(lastFailure);
}
