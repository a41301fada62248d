// Extends a finished XAdES signature for the long term, once it has verified: a time-stamp over
// its value (B-T), the certificates and revocation data that validate it later (B-LT), and
// archive time-stamps over all of it, renewed by running again (B-LTA).
#pragma once

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "validation/http_exchange.h"
#include "validation/reference_processing.h"
#include "validation/time_stamp.h"

enum class ExtensionLevel { T, LT, LTA };

struct ExtendOptions {
  ExtensionLevel level = ExtensionLevel::T;
  std::string tsaUrl;                    // needed unless LT finds a time-stamp already
  std::vector<std::string> caFiles;      // chain certificates; the self-issued ones are trust anchors
  std::vector<std::string> tsaCaFiles;   // trusted for the time-stamping unit's chain
  const EVP_MD* digest = EVP_sha256();   // the time-stamp's imprint
  HttpSettings http;
  bool fetchIssuers = true;              // follow caIssuers URLs to a chain's missing issuer
  UrlMap urls;                           // files for the references outside the document
  std::string signatureId;               // the signature to extend; empty: the one top-level signature
  long long signingTimeTolerance = kSigningTimeTolerance;  // how far SigningTime (the signer's clock) may lie after the time-stamp
};

struct ExtendOutcome {
  int exitCode = 0;                 // 0 done, 1 service or validation failure, 2 usage, 3 not extendable
  std::string message;              // why, when it failed
  std::string document;             // the extended document, when done
  std::vector<std::string> report;  // one line per property added, with the time it took
};

ExtendOutcome extendSignature(std::string document, const ExtendOptions& options);
