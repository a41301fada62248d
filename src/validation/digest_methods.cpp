/*
 * Maps an XML-Signature digest URI to an OpenSSL digest by a linear search of a fixed table of
 * SHA-1 and SHA-2 methods; any URI not in the table, MD5 included, gives null.
 */
#include "validation/digest_methods.h"

#include "engine/signature_uris.h"

namespace {

constexpr char kSha224DigestUri[] = "http://www.w3.org/2001/04/xmldsig-more#sha224";

struct DigestMethod {
  const char* uri;
  const EVP_MD* (*digest)();
};

const DigestMethod kDigestMethods[] = {
    {kSha1DigestUri, EVP_sha1},     {kSha224DigestUri, EVP_sha224}, {kSha256DigestUri, EVP_sha256},
    {kSha384DigestUri, EVP_sha384}, {kSha512DigestUri, EVP_sha512},
};

}  // namespace

const EVP_MD* digestMethodNamed(const std::string& uri) {
  for (const DigestMethod& method : kDigestMethods) {
    if (uri == method.uri) return method.digest();
  }
  return nullptr;
}
