/*
 * Computes a one-shot digest with the OpenSSL digest named by the HashAlgorithm; an empty vector
 * means an unknown name or a failed hash.
 */
#include <openssl/evp.h>

#include "platform/digest.h"

std::vector<unsigned char> digestOf(const HashAlgorithm& hash, const void* data, std::size_t length) {
  const EVP_MD* md = EVP_get_digestbyname(hash.opensslName);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (md == nullptr || EVP_Digest(data, length, digest, &digestLength, md, nullptr) != 1) return {};
  return {digest, digest + digestLength};
}
