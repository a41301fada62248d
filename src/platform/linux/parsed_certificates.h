// Certificates parsed once per process. OpenSSL 3 decodes a certificate's public key through
// its decoder machinery, which costs more than a small signature's digests and canonical
// writing together, and one signature reads the page's certificate and the store's several
// times (the store's list, the engine's properties, the key's kind, the check after signing).
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/linux/openssl_handles.h"

class ParsedCertificates {
 public:
  // The certificate that `der` holds, exactly and whole (no bytes after it); null otherwise.
  X509Ptr parse(const unsigned char* der, std::size_t length);

  void clear();

 private:
  // Far more than a user's store holds; the oldest go first beyond it.
  static constexpr std::size_t kMaxCertificates = 256;

  std::mutex mutex;
  std::unordered_map<std::string, X509Ptr> byDer;
  std::deque<const std::string*> oldestFirst;
};
