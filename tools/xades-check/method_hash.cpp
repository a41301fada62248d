/*
 * Maps each signature-method URI to its digest-method URI, its OpenSSL digest name and whether its
 * key is ECDSA, and computes Base64 digests with that hash. A lookup is an exact string match over
 * a fixed table. The certificate overload re-encodes the certificate to DER and hashes those bytes
 * through the string overload.
 */
#include "method_hash.h"

#include <openssl/evp.h>

#include "encoding/base64_codec.h"

namespace {

// RSA and ECDSA rows with the same hash share a digest URI, so a row is found by its signature
// method alone.
constexpr MethodHash kMethodHashes[] = {
    {"http://www.w3.org/2000/09/xmldsig#rsa-sha1", kSha1DigestMethod, "SHA1", false},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", "http://www.w3.org/2001/04/xmlenc#sha256", "SHA256", false},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha384", "http://www.w3.org/2001/04/xmldsig-more#sha384", "SHA384",
     false},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", "http://www.w3.org/2001/04/xmlenc#sha512", "SHA512", false},
    {"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256", "http://www.w3.org/2001/04/xmlenc#sha256", "SHA256", true},
    {"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384", "http://www.w3.org/2001/04/xmldsig-more#sha384", "SHA384",
     true},
    {"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512", "http://www.w3.org/2001/04/xmlenc#sha512", "SHA512", true},
};

}  // namespace

const MethodHash* methodHashOf(const std::string& signatureMethod) {
  for (const MethodHash& method : kMethodHashes) {
    // The returned pointer points into the static table and stays valid for the whole program.
    if (signatureMethod == method.signatureMethod) return &method;
  }
  return nullptr;
}

std::string digestOf(const std::string& bytes, const MethodHash& method) {
  // EVP_MAX_MD_SIZE holds the output of any digest OpenSSL provides, so no row can overflow the
  // buffer.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &digestLength, EVP_get_digestbyname(method.opensslName), nullptr);
  return base64EncodeToString(digest, digestLength, PEM_NONE);
}

std::string digestOf(X509* certificate, const MethodHash& method) {
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  // A failed encoding, with a length of zero or less, hashes an empty string, and the digest
  // comparison then fails.
  const std::string bytes(reinterpret_cast<const char*>(der), length > 0 ? static_cast<std::size_t>(length) : 0);
  OPENSSL_free(der);
  return digestOf(bytes, method);
}
