// The result of validating one signature in the terms of ETSI EN 319 102-1 (5.1.3): the
// indication, the sub-indication that says why, and the baseline level the signature reaches.
#pragma once

#include <string>

enum class Indication { TotalPassed, TotalFailed, Indeterminate };

enum class SubIndication {
  None,
  FormatFailure,
  HashFailure,
  SigCryptoFailure,
  Revoked,
  NoSigningCertificateFound,
  NoCertificateChainFound,
  CertificateChainGeneralFailure,
  OutOfBoundsNoPoe,
  SignedDataNotFound,
  TryLater,
};

// None: the signature does not even reach B-B (it does not verify).
enum class BaselineLevel { None, B, T, LT, LTA };

// "TOTAL-PASSED", "HASH_FAILURE", "B-LT", as the standards write them; "" for none.
std::string nameOf(Indication indication);
std::string nameOf(SubIndication subIndication);
std::string nameOf(BaselineLevel level);

// The indication a sub-indication belongs to here: the failures of the signature itself are
// TOTAL-FAILED, what could not be decided INDETERMINATE.
Indication indicationOf(SubIndication subIndication);
