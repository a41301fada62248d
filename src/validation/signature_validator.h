// Validation of the signatures a server receives: each signature's references, value and
// signing certificate, its time-stamps, its chain to a trust anchor at the best signature
// time, revocation from what it keeps or (unless offline) from the services its certificates
// name, and its archive time-stamps; the result an EN 319 102-1 indication and the baseline
// level reached.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <vector>

#include "validation/certificate_sources.h"
#include "validation/http_exchange.h"
#include "validation/indication.h"
#include "validation/reference_processing.h"
#include "validation/trusted_list.h"

struct ValidationSettings {
  std::vector<std::string> caFiles;  // chain certificates; the self-issued ones are trust anchors
  bool offline = false;              // no network at all: only what the signature keeps
  UrlMap urls;                       // files for the references outside the document
  HttpSettings http;
  bool trustedListGiven = false;
  std::vector<TrustedService> trustedServices;  // its granted qualified CA services are trust anchors
};

struct SignatureReport {
  std::string id;
  Indication indication = Indication::TotalPassed;
  SubIndication subIndication = SubIndication::None;
  BaselineLevel level = BaselineLevel::None;
  std::string signer;       // the signing certificate's subject
  std::string signingTime;  // SigningTime as the signature writes it
  std::string commitment;   // the CommitmentTypeIndication's Identifier
  std::string timeStamp;    // the signature time-stamp's time
  std::optional<bool> qualified;      // by the trusted list, when one is given and the chain is built
  std::vector<std::string> problems;  // each names the element or certificate
};

class SignatureValidator {
 public:
  explicit SignatureValidator(const ValidationSettings& settings);

  SignatureReport validate(xmlDoc* document, const xmlNode* signature);

 private:
  const ValidationSettings& settings;
  CertificateSources sources;
};
