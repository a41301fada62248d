/*
 * Holds the fixed table of signature methods the engine signs with and looks one up by exact URI.
 * digestBase64 hashes data with the method's hash and returns the digest as base64 text.
 */
#include "engine/signature_method.h"

#include "encoding/base64_codec.h"
#include "engine/signature_uris.h"
#include "platform/digest.h"

namespace {

// Each method's digest URI names the same hash its signature uses. RSA-SHA1 is the only entry
// without baseline properties.
const SignatureMethod kMethods[] = {
    {kRsaSha1SignatureUri, {KeyKind::Rsa, CALG_SHA1}, kSha1DigestUri, false},
    {kRsaSha256SignatureUri, {KeyKind::Rsa, CALG_SHA_256}, kSha256DigestUri, true},
    {kRsaSha384SignatureUri, {KeyKind::Rsa, CALG_SHA_384}, kSha384DigestUri, true},
    {kRsaSha512SignatureUri, {KeyKind::Rsa, CALG_SHA_512}, kSha512DigestUri, true},
    {kEcdsaSha256SignatureUri, {KeyKind::Ec, CALG_SHA_256}, kSha256DigestUri, true},
    {kEcdsaSha384SignatureUri, {KeyKind::Ec, CALG_SHA_384}, kSha384DigestUri, true},
    {kEcdsaSha512SignatureUri, {KeyKind::Ec, CALG_SHA_512}, kSha512DigestUri, true},
};

}  // namespace

const SignatureMethod* signatureMethodNamed(std::string_view uri) {
  for (const SignatureMethod& method : kMethods) {
    if (uri == method.uri) return &method;
  }
  return nullptr;
}

std::string digestBase64(const SignatureMethod& method, std::string_view data) {
  const HashAlgorithm* hash = hashAlgorithm(method.algorithm.hash);
  // An unknown hash or a failed digest gives an empty string rather than an error code.
  if (hash == nullptr) return {};
  const std::vector<unsigned char> digest = digestOf(*hash, data.data(), data.size());
  if (digest.empty()) return {};
  return base64EncodeToString(digest.data(), digest.size(), PEM_NONE);
}
