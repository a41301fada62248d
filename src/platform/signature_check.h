// A signature checked against the certificate it is made for, before anyone gets it: a store
// or a card that pairs a certificate with another key signs, and nobody could verify that.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/cryptoapi.h"
#include "platform/hash_algorithms.h"

// Whether the certificate's public key is an elliptic-curve key (else RSA, or unreadable).
bool hasEllipticCurveKey(PCCERT_CONTEXT certificate);

// Whether `signature` over `data` verifies with the certificate's public key: RSA PKCS #1 v1.5
// (most significant byte first) or, with `ellipticCurve`, ECDSA as r and s of the curve's size.
bool signatureMatchesCertificate(PCCERT_CONTEXT certificate, const HashAlgorithm& hash, bool ellipticCurve,
                                 const unsigned char* data, std::size_t length,
                                 const std::vector<unsigned char>& signature);
