// What a signature must hold to be the XAdES signature it says it is, and what the baseline
// profile (ETSI EN 319 132-1, 6.3) asks on top of that.
#pragma once

#include <libxml/tree.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

struct StructureFindings {
  // It is no XAdES signature (FORMAT_FAILURE): QualifyingProperties aimed at another
  // signature, SignedProperties that SignedInfo does not sign, a SigningTime that is no time,
  // an IssuerSerial with another serial number than the signer's.
  std::vector<std::string> faults;
  // It departs from the baseline profile, which keeps it below B-B: SigningCertificateV2 and
  // not the older property, a SigningTime in UTC, a DataObjectFormat with a MimeType for every
  // signed data object (its ds:Object's own where that has one), no SHA-1 or MD5, every Id an
  // NCName.
  std::vector<std::string> departures;
  // Worth a word, deciding nothing: an IssuerSerial whose issuer name reads otherwise than the
  // signer's (names are written in many ways).
  std::vector<std::string> remarks;
};

// `signer` is the certificate whose key made the signature. Counter-signatures inside it are
// left to their own checks.
StructureFindings checkXadesStructure(const xmlNode* signature, X509* signer);

// The Identifier of its CommitmentTypeIndication; empty without one.
std::string commitmentTypeOf(const xmlNode* signature);
