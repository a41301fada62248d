/*
 * Turns the indication enums into the strings of ETSI reports and maps each sub-indication to its
 * indication.
 */
#include "validation/indication.h"

std::string nameOf(Indication indication) {
  switch (indication) {
    case Indication::TotalPassed:
      return "TOTAL-PASSED";
    case Indication::TotalFailed:
      return "TOTAL-FAILED";
    case Indication::Indeterminate:
      break;
  }
  // The last enumerator breaks out of the switch, so its name is also what any value outside the
  // enum gives, and every path returns.
  return "INDETERMINATE";
}

std::string nameOf(SubIndication subIndication) {
  switch (subIndication) {
    case SubIndication::None:
      return "";
    case SubIndication::FormatFailure:
      return "FORMAT_FAILURE";
    case SubIndication::HashFailure:
      return "HASH_FAILURE";
    case SubIndication::SigCryptoFailure:
      return "SIG_CRYPTO_FAILURE";
    case SubIndication::Revoked:
      return "REVOKED";
    case SubIndication::NoSigningCertificateFound:
      return "NO_SIGNING_CERTIFICATE_FOUND";
    case SubIndication::NoCertificateChainFound:
      return "NO_CERTIFICATE_CHAIN_FOUND";
    case SubIndication::CertificateChainGeneralFailure:
      return "CERTIFICATE_CHAIN_GENERAL_FAILURE";
    case SubIndication::OutOfBoundsNoPoe:
      return "OUT_OF_BOUNDS_NO_POE";
    case SubIndication::SignedDataNotFound:
      return "SIGNED_DATA_NOT_FOUND";
    case SubIndication::TryLater:
      break;
  }
  // TryLater shares the fall-back return, as Indeterminate does above.
  return "TRY_LATER";
}

std::string nameOf(BaselineLevel level) {
  switch (level) {
    case BaselineLevel::None:
      return "";
    case BaselineLevel::B:
      return "B-B";
    case BaselineLevel::T:
      return "B-T";
    case BaselineLevel::LT:
      return "B-LT";
    case BaselineLevel::LTA:
      break;
  }
  return "B-LTA";
}

// Only the failures of the signature itself, FormatFailure to Revoked, are TOTAL-FAILED; the
// default sends every other one, such as OutOfBoundsNoPoe or TryLater, to INDETERMINATE.
Indication indicationOf(SubIndication subIndication) {
  switch (subIndication) {
    case SubIndication::None:
      return Indication::TotalPassed;
    case SubIndication::FormatFailure:
    case SubIndication::HashFailure:
    case SubIndication::SigCryptoFailure:
    case SubIndication::Revoked:
      return Indication::TotalFailed;
    default:
      return Indication::Indeterminate;
  }
}
