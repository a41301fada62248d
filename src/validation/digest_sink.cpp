/*
 * Feeds canonical output into an OpenSSL digest context; a failure in init or any update is
 * latched in failed and surfaces only at finish, which throws instead of returning a partial
 * digest.
 */
#include "validation/digest_sink.h"

#include <stdexcept>

DigestSink::DigestSink(const EVP_MD* digest) : context(EVP_MD_CTX_new()) {
  failed = !context || EVP_DigestInit_ex(context.get(), digest, nullptr) != 1;
}

void DigestSink::write(std::string_view piece) {
  failed = failed || EVP_DigestUpdate(context.get(), piece.data(), piece.size()) != 1;
}

std::vector<unsigned char> DigestSink::finish() {
  std::vector<unsigned char> value(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (failed || EVP_DigestFinal_ex(context.get(), value.data(), &length) != 1) {
    throw std::runtime_error("OpenSSL could not compute a digest");
  }
  value.resize(length);
  return value;
}
