// RFC 3161 time-stamps: the request for a digest and the checks of the authority's answer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "validation/clock_skew.h"
#include "validation/pki_handles.h"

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
  long long genTime = 0;               // the same in seconds since 1970
};

// Checks an authority's answer to `request` (status granted, the same imprint and nonce, a
// signer with the time-stamping usage, the token's signature and its signer's chain to
// `trust`); a service failure saying which check failed otherwise.
TimeStamp checkTimeStampResponse(const Der& answer, const TimeStampRequest& request, X509_STORE* trust);

// Checks a token already in a signature as an answer is checked, but for the nonce: its
// imprint is what `imprintOf` gives with the token's own digest, its signer has the
// time-stamping usage, its signature and its signer's chain verify to `trust`. A service
// failure that starts with `name` ("the SignatureTimeStamp's token") otherwise.
TimeStamp checkTimeStampToken(const Der& token, const std::function<Der(const EVP_MD*)>& imprintOf, X509_STORE* trust,
                              const std::string& name);

// The signer, certificates and time of a token already in a signature.
TimeStamp readTimeStampToken(const Der& token);

// How far SigningTime (the signer's clock) may lie after the signature time-stamp, in seconds.
inline constexpr long long kSigningTimeTolerance = 300;

// The time-stamp's time is not ahead of `now` (beyond kClockSkewSeconds), lies within its
// unit's certificate's validity, and is not before the signature's SigningTime (which the
// signer's own clock gave) by more than `signingTimeTolerance` seconds; a validation failure
// saying which otherwise.
void checkTimeStampTime(const TimeStamp& stamp, long long now, std::optional<long long> signingTime,
                        long long signingTimeTolerance);
