#include "engine/signature_method.h"

#include <openssl/evp.h>

#include "encoding/base64_codec.h"
#include "engine/signature_uris.h"
#include "platform/hash_algorithms.h"

namespace {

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
  const EVP_MD* md = EVP_get_digestbyname(hashAlgorithm(method.algorithm.hash)->opensslName);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (md == nullptr || EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr) != 1) return {};
  return base64EncodeToString(digest, length, PEM_NONE);
}
