// Keys, certificates and store files made at test time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/openssl_handles.h"

struct NameAttribute {
  std::string field;      // short name ("CN") or dotted OID ("2.5.4.5")
  std::string value;      // UTF-8
  bool joinPrevious = false;  // part of the previous attribute's component (multi-valued)
};
using DistinguishedName = std::vector<NameAttribute>;

struct CertificateSpec {
  DistinguishedName subject;
  std::vector<uint8_t> serial = {0x01};   // most significant byte first
  std::size_t paddingBytes = 0;           // an extra extension of this size, to make long certificates
  std::string keyUsage = "";              // a critical key usage extension ("keyEncipherment"), none when empty
  long notBeforeSeconds = -3600;          // validity, from now
  long notAfterSeconds = 3600L * 24 * 365;
  std::vector<std::string> qcStatements = {};  // statement OIDs of a qcStatements extension, none when empty
};

// One key per size and process: generating RSA keys is slow.
EVP_PKEY* sharedRsaKey(int bits, int which = 0);

// One EC key per named curve ("P-256", "P-384", "P-521") and process.
EVP_PKEY* sharedEcKey(const std::string& curve);

// Signs with `issuerKey`; the issuer's name comes from `issuer`, or is the subject's when null.
X509Ptr makeCertificate(const CertificateSpec& spec, EVP_PKEY* subjectKey, X509* issuer, EVP_PKEY* issuerKey);

std::vector<unsigned char> derOf(X509* certificate);
std::string pemOf(X509* certificate);
std::string privateKeyPem(EVP_PKEY* key, const char* password = nullptr);
std::vector<unsigned char> pkcs12Of(X509* certificate, EVP_PKEY* key, X509* authority, const char* password);

void writeFile(const std::filesystem::path& file, const std::string& content);
void writeFile(const std::filesystem::path& file, const std::vector<unsigned char>& content);

// True when `signature` (most significant byte first) is the RSA SHA-1 signature of `data`.
bool verifiesWithSha1(X509* certificate, const std::vector<unsigned char>& data,
                      const std::vector<unsigned char>& signature);

// The same for any digest ("SHA256", ...) and key: RSA PKCS #1 v1.5, or ECDSA as r and s.
bool verifiesSignature(X509* certificate, const char* digestName, const std::vector<unsigned char>& data,
                       std::vector<unsigned char> signature);
