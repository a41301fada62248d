// The hash of each signature method, by the URI of its digest method, and digests with it.
#pragma once

#include <openssl/x509.h>

#include <string>

struct MethodHash {
  const char* signatureMethod;
  const char* digestMethod;
  const char* opensslName;
  bool ecdsa;
};

inline constexpr char kSha1DigestMethod[] = "http://www.w3.org/2000/09/xmldsig#sha1";
inline constexpr char kMd5DigestMethod[] = "http://www.w3.org/2001/04/xmldsig-more#md5";

// Null for a method this tool does not know.
const MethodHash* methodHashOf(const std::string& signatureMethod);

// Base64 of the digest of `bytes`, or of the certificate's DER bytes.
std::string digestOf(const std::string& bytes, const MethodHash& method);
std::string digestOf(X509* certificate, const MethodHash& method);
