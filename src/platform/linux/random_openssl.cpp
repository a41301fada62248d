/*
 * Fills a buffer from OpenSSL's generator; counts above INT_MAX are refused because RAND_bytes
 * takes an int.
 */
#include <openssl/rand.h>

#include <limits>

#include "platform/random_bytes.h"

bool fillWithRandomBytes(unsigned char* bytes, std::size_t count) {
  return count <= static_cast<std::size_t>(std::numeric_limits<int>::max()) &&
         RAND_bytes(bytes, static_cast<int>(count)) == 1;
}
