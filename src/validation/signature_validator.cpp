/*
 * Validates one XML signature and fills a SignatureReport. validate first checks for
 * SignedSignatureProperties, then verifies the references, the value and the signing certificate,
 * then checks the XAdES structure, and only then hands on to validateLongTerm. That step adds the
 * KeyInfo and kept certificates to the validator's CertificateSources pool and takes the signature
 * time-stamp's time as the best signature time, or now when there is none. It then builds the
 * chain at that time, checks revocation for each link, and raises the level from B to T, LT and
 * LTA as each step holds. Findings writes every problem into the report, and any fail stops the
 * level from rising further.
 */
#include "validation/signature_validator.h"

#include <ctime>
#include <optional>

#include "engine/libxml_handles.h"
#include "engine/signature_uris.h"
#include "engine/xml_building.h"
#include "validation/check_failure.h"
#include "validation/kept_time_stamps.h"
#include "validation/kept_values.h"
#include "validation/node_set.h"
#include "validation/qualified_status.h"
#include "validation/signature_verification.h"
#include "validation/time_stamp.h"
#include "validation/validation_data.h"
#include "validation/validation_problem.h"
#include "validation/xades_elements.h"
#include "validation/xades_structure.h"

namespace {

// The report as the checks fill it: the first problem of the worst kind decides the
// sub-indication; a problem without one (a time-stamp that does not verify) only lowers the level.
class Findings {
 public:
  explicit Findings(SignatureReport& report) : report(report) {}

  // The recorded sub-indication is replaced only when none is set yet, or when the new one is
  // TotalFailed and the recorded one is not; a second TotalFailed never replaces the first. The
  // indication is always recomputed from whatever sub-indication remains.
  void fail(SubIndication subIndication, const std::string& problem) {
    report.problems.push_back(problem);
    const bool worse = report.subIndication == SubIndication::None ||
                       (indicationOf(subIndication) == Indication::TotalFailed &&
                        indicationOf(report.subIndication) != Indication::TotalFailed);
    if (worse) report.subIndication = subIndication;
    report.indication = indicationOf(report.subIndication);
  }
  // Adds text only, so passed() stays true; callers that note a problem lower the level by
  // returning false themselves.
  void note(const std::string& problem) { report.problems.push_back(problem); }
  bool passed() const { return report.subIndication == SubIndication::None; }

 private:
  SignatureReport& report;
};

// Format, and any kind not listed, falls through to FormatFailure.
SubIndication subIndicationOf(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::Hash:
      return SubIndication::HashFailure;
    case ProblemKind::SignatureCrypto:
      return SubIndication::SigCryptoFailure;
    case ProblemKind::SigningCertificate:
      return SubIndication::NoSigningCertificateFound;
    case ProblemKind::Unresolvable:
      return SubIndication::SignedDataNotFound;
    case ProblemKind::Format:
      break;
  }
  return SubIndication::FormatFailure;
}

// Maps an OpenSSL chain error to a sub-indication: a missing or self-signed issuer means no chain
// was found, and a validity period that misses the best signature time means OutOfBoundsNoPoe.
SubIndication subIndicationOfChain(int error) {
  switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return SubIndication::NoCertificateChainFound;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return SubIndication::OutOfBoundsNoPoe;
    default:
      return SubIndication::CertificateChainGeneralFailure;
  }
}

// What one validation works on.
struct Subject {
  // Everything here is borrowed from validate's call, so a Subject must not outlive it.
  xmlDoc* document;
  const xmlNode* signature;
  const ValidationSettings& settings;
  CertificateSources& sources;
  Findings& findings;
};

// The signature time-stamp, when its token holds and its time fits the signature's; a problem
// noted otherwise, and the signature treated as one without it.
std::optional<TimeStamp> signatureTimeStamp(const Subject& subject) {
  try {
    std::optional<TimeStamp> stamp = checkSignatureTimeStamp(subject.document, subject.signature, subject.sources.trust());
    // No time-stamp in the signature is not a problem; nothing is noted.
    if (!stamp) return stamp;
    checkTimeStampTime(*stamp, std::time(nullptr), signingTimeOf(subject.signature), kSigningTimeTolerance);
    // The token's certificates join the pool only after both checks pass.
    for (const X509Ptr& certificate : stamp->certificates) subject.sources.addToPool(certificate.get());
    return stamp;
  } catch (const CheckFailure& failure) {
    // A bad time-stamp is only noted: the signature is then judged as one without it and stays at
    // B, not failed.
    subject.findings.note(failure.what());
    return std::nullopt;
  }
}

// Whether each certificate's status is known (kept, or fetched unless offline) and not revoked
// before `bestTime`; whether what the signature keeps was enough goes to `keptEnough`. Fetched
// answers must be current now; after a time-stamp, an OCSP response produced after it.
void checkRevocation(const Subject& subject, const std::vector<X509Ptr>& chain, const KeptRevocationData& keptData,
                     long long bestTime, bool timeStamped, bool& keptEnough) {
  const long long now = std::time(nullptr);
  // With a time-stamp, fetched answers must fall after bestTime; without one, the lower bound 0
  // admits any answer that is current now.
  const RevocationWindow window{timeStamped ? bestTime : 0, now};
  // Checks each (certificate, issuer) pair; the last certificate has no issuer in the chain and is
  // never checked, so a one-certificate chain checks nothing.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    X509* certificate = chain[i].get();
    X509* issuer = chain[i + 1].get();
    try {
      if (checkKeptRevocationData(certificate, issuer, keptData, subject.sources.trust(), subject.sources.pool())) continue;
      // One link without a kept answer blocks LT, even if fetching then succeeds.
      keptEnough = false;
      if (subject.settings.offline) {
        subject.findings.fail(SubIndication::TryLater,
                              "the signature keeps no revocation data for " + subjectLine(certificate) + " (offline)");
        continue;
      }
      // addRevocationData throws when no current answer can be fetched; returning normally means
      // the status is good.
      ValidationData fetched(subject.sources, subject.settings.http, {});
      fetched.addRevocationData(certificate, issuer, window);
    } catch (const RevokedCertificate& revoked) {
      // With bestTime 1000, a revocation at 1500 is ignored, while one at 900, or one with no time
      // given, fails as Revoked.
      if (revoked.revokedAt() && *revoked.revokedAt() > bestTime) continue;  // revoked after the time-stamp
      subject.findings.fail(SubIndication::Revoked, revoked.what());
    } catch (const CheckFailure& failure) {
      // Any other failure leaves the status unknown, so the result is TryLater rather than a
      // rejection.
      subject.findings.fail(SubIndication::TryLater, failure.what());
    }
  }
}

// Whether the unit's chain and its revocation data are all kept in the signature.
bool timeStampKept(const Subject& subject, const TimeStamp& stamp, const KeptRevocationData& keptData) {
  // The time-stamp unit's chain is built at its own genTime; a failure is only noted, so the
  // signature keeps T.
  ChainOutcome chain = subject.sources.buildChain(stamp.signer.get(), subject.settings.http, stamp.genTime);
  if (chain.error != X509_V_OK) {
    subject.findings.note(chain.failure);
    return false;
  }
  // Every link of the unit's chain needs a kept answer here; nothing is fetched.
  for (std::size_t i = 0; i + 1 < chain.chain.size(); ++i) {
    try {
      if (!checkKeptRevocationData(chain.chain[i].get(), chain.chain[i + 1].get(), keptData, subject.sources.trust(),
                                   subject.sources.pool())) {
        return false;
      }
    } catch (const RevokedCertificate& revoked) {
      subject.findings.note(revoked.what());
      return false;
    }
  }
  return true;
}

// Every archive time-stamp, each over its own input; false when there is none or one fails.
bool archiveTimeStampsHold(const Subject& subject) {
  // The id index lets the archive time-stamp inputs resolve same-document references.
  const ElementIndex ids(subject.document);
  const ReferenceContext context{subject.document, subject.signature, ids, subject.settings.urls};
  const std::vector<const xmlNode*> archiveTimeStamps = archiveTimeStampsOf(subject.signature);
  try {
    // The first failing archive time-stamp stops the loop, and the later ones are not checked.
    for (const xmlNode* element : archiveTimeStamps) checkArchiveTimeStamp(context, element, subject.sources.trust());
  } catch (const CheckFailure& failure) {
    subject.findings.note(failure.what());
    return false;
  }
  // No archive time-stamp means no LTA.
  return !archiveTimeStamps.empty();
}

// From B-B up: the signature time-stamp, the chain at the best signature time, revocation,
// and what the signature keeps for the long term.
void validateLongTerm(const Subject& subject, const VerifiedSignature& verified, SignatureReport& report) {
  CertificateSources& sources = subject.sources;
  const ValidationSettings& settings = subject.settings;
  report.level = BaselineLevel::B;
  const KeptValues kept = keptValues(subject.signature);
  // The pool is filled before the time-stamp and the chain are checked, so intermediates carried
  // in the signature can be found.
  for (const X509Ptr& certificate : verified.keyInfo) sources.addToPool(certificate.get());
  for (const X509Ptr& certificate : kept.certificates) sources.addToPool(certificate.get());

  const std::optional<TimeStamp> stamp = signatureTimeStamp(subject);
  const long long bestTime = stamp ? stamp->genTime : static_cast<long long>(std::time(nullptr));
  if (stamp) {
    report.level = BaselineLevel::T;
    report.timeStamp = stamp->time;
  }
  // Built at bestTime, so a certificate that has expired now but was valid at genTime still
  // chains.
  const ChainOutcome chain = sources.buildChain(verified.signer.get(), settings.http, bestTime);
  if (chain.error != X509_V_OK) {
    // Returns with the level left at B or T and the chain failure recorded.
    subject.findings.fail(subIndicationOfChain(chain.error), chain.failure);
    return;
  }
  // Set only when a trusted list was given and the chain was built, so qualified otherwise stays
  // empty.
  if (settings.trustedListGiven) report.qualified = isQualified(chain.chain, settings.trustedServices);
  bool keptEnough = true;
  checkRevocation(subject, chain.chain, kept.revocation, bestTime, stamp.has_value(), keptEnough);
  // A revocation failure, or no signature time-stamp, ends at the level already reached.
  if (!subject.findings.passed() || !stamp) return;
  // LT needs kept answers for both the signer's chain and the time-stamp unit's chain.
  if (keptEnough && timeStampKept(subject, *stamp, kept.revocation)) {
    report.level = BaselineLevel::LT;
    if (archiveTimeStampsHold(subject)) report.level = BaselineLevel::LTA;
  }
}

}  // namespace

// Fetching is enabled unless offline, and the trusted list's granted qualified CA services are
// added as trust anchors. settings is held by reference, so the caller must keep it alive as long
// as the validator.
SignatureValidator::SignatureValidator(const ValidationSettings& settings)
    : settings(settings), sources(settings.caFiles, {}, !settings.offline) {
  for (const TrustedService& service : settings.trustedServices) {
    if (isGrantedQualifiedCa(service)) sources.addTrustAnchor(service.certificate.get());
  }
}

SignatureReport SignatureValidator::validate(xmlDoc* document, const xmlNode* signature) {
  SignatureReport report;
  Findings findings(report);
  // id, commitment and signing time are filled before any check, so even a failed report carries
  // them.
  report.id = idOf(signature);
  report.commitment = commitmentTypeOf(signature);
  const xmlNode* signedProperties = signedSignaturePropertiesOf(signature);
  report.signingTime = signingTimeTextOf(signature);
  if (signedProperties == nullptr) {
    findings.fail(SubIndication::FormatFailure, "the signature has no XAdES SignedSignatureProperties");
    return report;
  }
  VerifiedSignature verified;
  try {
    verified = verifySignature(document, signature, settings.urls);
  } catch (const ValidationProblem& problem) {
    // ProblemKind decides the sub-indication; the report ends here with level None.
    findings.fail(subIndicationOf(problem.kind()), problem.what());
    return report;
  }
  report.signer = subjectLine(verified.signer.get());
  const StructureFindings structure = checkXadesStructure(signature, verified.signer.get());
  // Faults fail, while remarks and departures are only noted; departures also drop the level to
  // None below.
  for (const std::string& fault : structure.faults) findings.fail(SubIndication::FormatFailure, fault);
  for (const std::string& remark : structure.remarks) findings.note(remark);
  for (const std::string& departure : structure.departures) findings.note("not a baseline signature: " + departure);
  // Structural faults stop the checks before anything long-term is done.
  if (!findings.passed()) return report;
  validateLongTerm({document, signature, settings, sources, findings}, verified, report);
  // The levels are the baseline profile's: a signature outside it reaches none of them.
  if (!structure.departures.empty()) report.level = BaselineLevel::None;
  return report;
}
