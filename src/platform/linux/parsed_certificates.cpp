/*
 * Parses DER certificates once and hands out counted references. The map keyed by the exact bytes
 * holds one reference, and each caller gets another. oldestFirst records insertion order for
 * eviction, and the mutex guards both containers.
 */
#include "platform/linux/parsed_certificates.h"

namespace {

// Adds an OpenSSL reference before wrapping, so the cache's copy and the caller's copy are freed
// independently.
X509Ptr shared(X509* certificate) {
  X509_up_ref(certificate);
  return X509Ptr(certificate);
}

}  // namespace

X509Ptr ParsedCertificates::parse(const unsigned char* der, std::size_t length) {
  // The limit keeps the length within the long that d2i_X509 takes.
  if (der == nullptr || length == 0 || length > 0x7FFFFFFF) return nullptr;
  std::string key(reinterpret_cast<const char*>(der), length);
  const std::lock_guard<std::mutex> lock(mutex);
  if (const auto found = byDer.find(key); found != byDer.end()) return shared(found->second.get());
  const unsigned char* in = der;
  X509Ptr certificate(d2i_X509(nullptr, &in, static_cast<long>(length)));
  // Trailing bytes after the certificate make the input invalid, so a near-match is never cached.
  if (!certificate || in != der + length) return nullptr;
  if (byDer.size() >= kMaxCertificates) {
    byDer.erase(*oldestFirst.front());
    oldestFirst.pop_front();
  }
  const auto added = byDer.emplace(std::move(key), shared(certificate.get())).first;
  // Node keys of an unordered_map stay at the same address across rehashing, so this pointer
  // remains valid until the entry is erased.
  oldestFirst.push_back(&added->first);
  return certificate;
}

void ParsedCertificates::clear() {
  const std::lock_guard<std::mutex> lock(mutex);
  oldestFirst.clear();
  byDer.clear();
}
