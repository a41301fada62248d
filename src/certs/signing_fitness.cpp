/*
 * Judges a certificate for signing. It is qualified if its qcStatements extension holds the
 * QcCompliance statement. It is barred when its key usage forbids signatures or the present time
 * is outside its validity period. statesQcCompliance walks the DER with readElement, a minimal
 * reader that only checks that each element's length fits. It descends into the outer SEQUENCE and
 * each QCStatement SEQUENCE and compares the first element with the QcCompliance identifier.
 */
#include "certs/signing_fitness.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "platform/certificate_key_usage.h"
#include "platform/certificate_standing.h"

namespace {

// The contents of id-etsi-qcs-QcCompliance, 0.4.0.1862.1.1, as DER encodes an OBJECT IDENTIFIER.
constexpr BYTE kQcComplianceOid[] = {0x04, 0x00, 0x8E, 0x46, 0x01, 0x01};
constexpr BYTE kSequenceTag = 0x30;
constexpr BYTE kObjectIdentifierTag = 0x06;

struct DerElement {
  BYTE tag = 0;
  const BYTE* contents = nullptr;
  const BYTE* end = nullptr;
};

// Reads the element at `at`, which it moves past the element; false when the element does not
// fit before `end` or its length is not in a definite form of at most four bytes.
bool readElement(const BYTE*& at, const BYTE* end, DerElement& element) {
  // An element takes at least two bytes: one tag byte and one length byte.
  if (end - at < 2) return false;
  element.tag = *at++;
  std::size_t length = *at++;
  // A first length byte of 0x80 or more gives the count of length bytes that follow. For example,
  // 0x82 0x01 0x2C means 300 content bytes.
  if (length >= 0x80) {
    const std::size_t lengthBytes = length & 0x7F;
    if (lengthBytes == 0 || lengthBytes > 4 || static_cast<std::size_t>(end - at) < lengthBytes) return false;
    length = 0;
    for (std::size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | *at++;
  }
  if (static_cast<std::size_t>(end - at) < length) return false;
  element.contents = at;
  element.end = at + length;
  at = element.end;
  return true;
}

bool isQcCompliance(const DerElement& statementId) {
  return statementId.tag == kObjectIdentifierTag &&
         std::equal(statementId.contents, statementId.end, std::begin(kQcComplianceOid), std::end(kQcComplianceOid));
}

SigningBar barOf(PCCERT_CONTEXT certificate) {
  // Key usage is checked before the dates, so a certificate that fails both reports KeyUsage.
  if (!keyUsageAllowsSignatures(certificate)) return SigningBar::KeyUsage;
  switch (validityNow(certificate)) {
    case CertificateValidity::Expired:
      return SigningBar::Expired;
    case CertificateValidity::NotYetValid:
      return SigningBar::NotYetValid;
    case CertificateValidity::Current:
      break;
  }
  return SigningBar::None;
}

}  // namespace

bool statesQcCompliance(const std::vector<BYTE>& statements) {
  const BYTE* at = statements.data();
  DerElement sequence;
  // Empty input fails here, since readElement needs at least two bytes.
  if (!readElement(at, at + statements.size(), sequence) || sequence.tag != kSequenceTag) return false;
  for (const BYTE* next = sequence.contents; next < sequence.end;) {
    DerElement statement;
    DerElement statementId;
    if (!readElement(next, sequence.end, statement) || statement.tag != kSequenceTag) return false;
    const BYTE* inside = statement.contents;
    // Only the statement's first element, its identifier, is read; whatever follows it inside the
    // statement is not examined.
    if (!readElement(inside, statement.end, statementId)) return false;
    // The first QcCompliance found decides the result. A malformed statement before it makes the
    // whole result false.
    if (isQcCompliance(statementId)) return true;
  }
  return false;
}

SigningFitness signingFitnessOf(PCCERT_CONTEXT certificate) {
  return {statesQcCompliance(qcStatementsOf(certificate)), barOf(certificate)};
}
