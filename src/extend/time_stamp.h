// RFC 3161 time-stamps: the request for a digest and the checks of the authority's answer.
#pragma once

#include <string>
#include <vector>

#include "extend/pki_handles.h"

struct TimeStampRequest {
  TsReqPtr request;
  Der der;
};

// A request for `imprint` made with `digest`, with a random nonce, asking for the
// authority's certificate in the token.
TimeStampRequest makeTimeStampRequest(const Der& imprint, const EVP_MD* digest);

struct TimeStamp {
  Der token;                           // the token's DER, as EncapsulatedTimeStamp holds it
  X509Ptr signer;                      // the time-stamping unit's certificate
  std::vector<X509Ptr> certificates;   // every certificate the token carries
  std::string time;                    // its genTime, for messages
};

// Checks an authority's answer to `request` (status granted, the same imprint and nonce, a
// signer with the time-stamping usage, the token's signature and its signer's chain to
// `trust`); a service failure saying which check failed otherwise.
TimeStamp checkTimeStampResponse(const Der& answer, const TimeStampRequest& request, X509_STORE* trust);

// The signer and certificates of a token already in a signature, without checking it again.
TimeStamp readTimeStampToken(const Der& token);
