/*
 * Extends a verified XAdES signature to level T, LT or LTA by adding unsigned properties to its
 * document text. extend refuses work already done, verifies the signature, reuses a present
 * SignatureTimeStamp or requests one over the signature value, and checks its time. Past T it adds
 * CertificateValues and RevocationValues when absent; for LTA it reparses the grown document, adds
 * time-stamp validation data and then an archive time-stamp over the result. Failures thrown along
 * the way become the outcome's exit code and message in extendSignature.
 */
#include "extend/signature_extender.h"

#include <chrono>
#include <ctime>
#include <memory>

#include "engine/signature_uris.h"
#include "validation/certificate_sources.h"
#include "validation/check_failure.h"
#include "extend/signature_document.h"
#include "validation/time_stamp.h"
#include "extend/unsigned_properties.h"
#include "validation/validation_data.h"
#include "validation/element_index.h"
#include "validation/kept_time_stamps.h"
#include "validation/signature_verification.h"
#include "validation/validation_problem.h"
#include "validation/xades_elements.h"

namespace {

constexpr char kTimeStampQueryType[] = "application/timestamp-query";

class Stopwatch {
 public:
  // The steady clock ignores wall-clock changes; the result is whole milliseconds, such as "830
  // ms".
  std::string elapsed() const {
    const auto taken = std::chrono::steady_clock::now() - start;
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(taken).count()) + " ms";
  }

 private:
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// What the extension works on: the document, the options, and the trust built from them.
struct Extension {
  // All three members are references, so the options, sources and outcome must outlive the
  // Extension; in extend all of them do.
  const ExtendOptions& options;
  CertificateSources& sources;
  ExtendOutcome& outcome;
};

VerifiedSignature verified(const SignatureDocument& document, const ExtendOptions& options) {
  try {
    return verifySignature(document.tree(), document.signature(), options.urls);
  } catch (const ValidationProblem& problem) {
    // A verification problem becomes a Service failure here, not the UnusableInput code
    // extendSignature would give it.
    failService(std::string("the signature does not verify, so it is not extended: ") + problem.what());
  }
}

TimeStamp newTimeStamp(const Der& imprint, const char* property, Extension& extension) {
  const ExtendOptions& options = extension.options;
  // The missing authority is reported as a usage failure before any request is built or sent.
  if (options.tsaUrl.empty()) throw CheckFailure(FailureKind::Usage, "a time-stamp is needed: name the authority with --tsa URL");
  const Stopwatch stopwatch;
  const TimeStampRequest request = makeTimeStampRequest(imprint, options.digest);
  const Der answer = httpPost(options.tsaUrl, kTimeStampQueryType, request.der, options.http, "the time-stamping authority");
  // The answer is checked with the request it replies to and the trust store; the report line then
  // reads, for example, "SignatureTimeStamp: <time> from <subject> (830 ms)".
  TimeStamp stamp = checkTimeStampResponse(answer, request, extension.sources.trust());
  extension.outcome.report.push_back(std::string(property) + ": " + stamp.time + " from " + subjectLine(stamp.signer.get()) +
                                     " (" + stopwatch.elapsed() + ")");
  return stamp;
}

ReferenceContext referenceContext(const SignatureDocument& document, const ElementIndex& ids, const UrlMap& urls) {
  return {document.tree(), document.signature(), ids, urls};
}

// Every archive time-stamp already there, each over its own input; the last one's, returned.
std::optional<TimeStamp> existingArchiveTimeStamps(const SignatureDocument& document, Extension& extension) {
  // One index of the tree serves every archive time-stamp check.
  const ElementIndex ids(document.tree());
  std::optional<TimeStamp> last;
  for (const xmlNode* element : archiveTimeStampsOf(document.signature())) {
    // Every existing archive time-stamp is checked in document order, but only the last one's
    // result is kept.
    last = checkArchiveTimeStamp(referenceContext(document, ids, extension.options.urls), element,
                                 extension.sources.trust());
  }
  return last;
}

std::string validationValues(const SignatureDocument& document, const VerifiedSignature& signature,
                             const TimeStamp& stamp, Extension& extension) {
  const Stopwatch stopwatch;
  // The collection starts from KeyInfo's certificates.
  ValidationData data(extension.sources, extension.options.http, keyInfoCertificates(document.signature()));
  // The signer's chain is gathered at the time-stamp's genTime.
  data.addChain(signature.signer.get(), stamp.genTime);
  // The token's certificates serve its unit's chain only.
  for (const X509Ptr& certificate : stamp.certificates) extension.sources.addToPool(certificate.get());
  // This runs after the token's certificates join the pool, so the time-stamping unit's chain can
  // be built from them.
  data.addChain(stamp.signer.get(), stamp.genTime);
  extension.outcome.report.push_back("CertificateValues: " + std::to_string(data.certificates().size()) +
                                     " certificates; RevocationValues: " + std::to_string(data.ocspResponses().size()) +
                                     " OCSP responses, " + std::to_string(data.crls().size()) + " CRLs (" +
                                     stopwatch.elapsed() + ")");
  // CertificateValues comes before RevocationValues in the added text.
  return certificateValuesElement(document, data.certificates()) +
         revocationValuesElement(document, data.crls(), data.ocspResponses());
}

// Validation data for the time-stamp the next archive time-stamp must keep verifiable: the
// last archive time-stamp (its revocation data fetched now), or a signature time-stamp whose
// unit's certificate the signature does not carry yet.
std::string timeStampValidationData(const SignatureDocument& document, const TimeStamp& signatureStamp,
                                    const std::optional<TimeStamp>& lastArchive, Extension& extension) {
  std::vector<X509Ptr> carried = document.carriedCertificates();
  const bool signatureStampCarried = std::any_of(carried.begin(), carried.end(), [&](const X509Ptr& certificate) {
    return X509_cmp(certificate.get(), signatureStamp.signer.get()) == 0;
  });
  // When no archive time-stamp exists and the signature time-stamp's signer is already carried,
  // nothing is added; whenever an archive time-stamp exists, validation data is always made.
  if (!lastArchive && signatureStampCarried) return {};
  const TimeStamp& stamp = lastArchive ? *lastArchive : signatureStamp;
  // The carried certificates are moved in only after the comparison above has used them.
  ValidationData data(extension.sources, extension.options.http, std::move(carried));
  for (const X509Ptr& certificate : stamp.certificates) extension.sources.addToPool(certificate.get());
  data.addChain(stamp.signer.get(), stamp.genTime);
  extension.outcome.report.push_back("TimeStampValidationData: " + std::to_string(data.certificates().size()) +
                                     " certificates, " + std::to_string(data.ocspResponses().size()) +
                                     " OCSP responses, " + std::to_string(data.crls().size()) + " CRLs");
  return timeStampValidationDataElement(document, data.certificates(), data.crls(), data.ocspResponses());
}

using DocumentPtr = std::unique_ptr<SignatureDocument>;

// The document with `added` in its unsigned signature properties, parsed anew; the old tree is
// freed first, as documents may be large.
DocumentPtr withAdded(DocumentPtr document, const std::string& added, const std::string& signatureId) {
  // Nothing to add means no splice and no reparse, and the same document comes back.
  if (added.empty()) return document;
  std::string text = document->withUnsignedSignatureProperties(added);
  // The old tree is released before the new text is parsed, so both trees never coexist.
  document.reset();
  return std::make_unique<SignatureDocument>(std::move(text), signatureId);
}

// The document with validation data for the time-stamps before it and a new archive
// time-stamp over all of it.
std::string archived(DocumentPtr document, const TimeStamp& signatureStamp, Extension& extension) {
  const ExtendOptions& options = extension.options;
  // The existing archive time-stamps are checked on the tree before any validation data is added.
  const std::optional<TimeStamp> lastArchive = existingArchiveTimeStamps(*document, extension);
  const std::string validationData = timeStampValidationData(*document, signatureStamp, lastArchive, extension);
  document = withAdded(std::move(document), validationData, options.signatureId);
  const ElementIndex ids(document->tree());
  // The digest is taken over the reparsed tree, so it covers the validation data just added.
  const Der imprint = archiveInputDigest(referenceContext(*document, ids, options.urls), options.digest, {}, nullptr);
  const TimeStamp stamp = newTimeStamp(imprint, "ArchiveTimeStamp", extension);
  checkTimeStampTime(stamp, std::time(nullptr), signingTimeOf(document->signature()), options.signingTimeTolerance);
  // A new archive time-stamp may not be older than the last one.
  if (lastArchive && stamp.genTime < lastArchive->genTime) failService("the new archive time-stamp's time lies before the last one's");
  return document->withUnsignedSignatureProperties(archiveTimeStampElement(*document, stamp.token));
}

void refuseWhatIsDone(const SignatureDocument& document, ExtensionLevel level) {
  // Only a SignatureTimeStamp refuses T, and only existing CertificateValues or RevocationValues
  // refuse LT; LTA is never refused here.
  if (level == ExtensionLevel::T && document.hasSignatureTimeStamp()) {
    failUnusableInput("the signature already has a SignatureTimeStamp");
  }
  if (level == ExtensionLevel::LT && document.hasValidationData()) {
    failUnusableInput("the signature already has CertificateValues or RevocationValues");
  }
}

std::string extend(std::string text, const ExtendOptions& options, ExtendOutcome& outcome) {
  auto document = std::make_unique<SignatureDocument>(std::move(text), options.signatureId);
  refuseWhatIsDone(*document, options.level);
  CertificateSources sources(options.caFiles, options.tsaCaFiles, options.fetchIssuers);
  Extension extension{options, sources, outcome};
  const VerifiedSignature signature = verified(*document, options);
  std::string added;
  TimeStamp stamp;
  // A present time-stamp is reused and not added again; otherwise a new one over the signature
  // value is requested and its element added.
  if (std::optional<TimeStamp> existing = checkSignatureTimeStamp(document->tree(), document->signature(), sources.trust())) {
    stamp = std::move(*existing);
  } else {
    stamp = newTimeStamp(signatureValueDigest(document->tree(), document->signature(), options.digest), "SignatureTimeStamp",
                         extension);
    added = signatureTimeStampElement(*document, stamp.token);
  }
  // Both a reused and a new time-stamp are checked against the current time and the signing time.
  checkTimeStampTime(stamp, std::time(nullptr), signingTimeOf(document->signature()), options.signingTimeTolerance);
  // Validation values are added only above level T, and only when neither CertificateValues nor
  // RevocationValues exists yet.
  if (options.level != ExtensionLevel::T && !document->hasValidationData()) {
    added += validationValues(*document, signature, stamp, extension);
  }
  // Below LTA, everything gathered goes into the document in one splice.
  if (options.level != ExtensionLevel::LTA) return document->withUnsignedSignatureProperties(added);
  // For LTA, the additions so far are spliced and reparsed first, so the archive time-stamp's
  // input includes them.
  return archived(withAdded(std::move(document), added, options.signatureId), stamp, extension);
}

}  // namespace

ExtendOutcome extendSignature(std::string document, const ExtendOptions& options) {
  ExtendOutcome outcome;
  try {
    // The document is assigned only when extend returns, so after any failure it stays empty,
    // while report lines gathered before the failure remain.
    outcome.document = extend(std::move(document), options, outcome);
  } catch (const CheckFailure& failure) {
    // The failure's kind is the exit code.
    outcome.exitCode = static_cast<int>(failure.kind());
    outcome.message = failure.what();
    outcome.document.clear();
  } catch (const ValidationProblem& problem) {
    outcome.exitCode = static_cast<int>(FailureKind::UnusableInput);
    outcome.message = problem.what();
    outcome.document.clear();
  } catch (const std::bad_alloc&) {
    outcome.exitCode = static_cast<int>(FailureKind::Service);
    outcome.message = "out of memory";
  }
  return outcome;
}
