// Whether a certificate in the list can make a signature now, and whether it is a qualified
// one: a card's authentication and signature certificates look alike by their names.
#pragma once

#include <vector>

#include "platform/cryptoapi.h"

// What keeps a certificate from signing; validators would refuse its signatures.
enum class SigningBar { None, KeyUsage, Expired, NotYetValid };

struct SigningFitness {
  bool qualified = false;  // its qcStatements carry QcCompliance
  SigningBar bar = SigningBar::None;

  bool maySign() const { return bar == SigningBar::None; }
};

SigningFitness signingFitnessOf(PCCERT_CONTEXT certificate);

// Whether DER `statements` (a SEQUENCE OF QCStatement, RFC 3739) hold the QcCompliance statement
// (EN 319 412-5). False for bytes that are not such a sequence.
bool statesQcCompliance(const std::vector<BYTE>& statements);
