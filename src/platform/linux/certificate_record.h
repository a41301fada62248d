// A certificate as the platform layer holds it: the context callers see, and what stands behind it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/cryptoapi.h"
#include "platform/linux/key_source.h"
#include "platform/linux/openssl_handles.h"

// The context callers see is the record's base, so a PCCERT_CONTEXT leads back to its record.
struct CertificateRecord : CERT_CONTEXT {
  CERT_INFO info{};
  std::vector<BYTE> encoded;
  std::vector<BYTE> serialLittleEndian;
  std::vector<BYTE> issuer;
  std::vector<BYTE> subject;
  X509Ptr certificate;
  std::filesystem::path file;  // where the store keeps it; empty for a context of its own
  // Set by the store the certificate came from; null for a context of its own.
  std::function<std::unique_ptr<KeySource>()> findKey;

  // Null when the bytes are not exactly one DER-encoded X.509 certificate.
  static std::unique_ptr<CertificateRecord> fromDer(const BYTE* der, std::size_t length);

  static const CertificateRecord* of(PCCERT_CONTEXT context) { return static_cast<const CertificateRecord*>(context); }
};

// The DER encoding of a parsed certificate; empty when it cannot be encoded.
std::vector<BYTE> certificateDer(X509* certificate);
