// Owning handles for the OpenSSL objects of time-stamps, OCSP, CRLs and chain building.
#pragma once

#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <openssl/ts.h>
#include <openssl/x509v3.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/openssl_handles.h"

using TsReqPtr = std::unique_ptr<TS_REQ, OpenSslDeleter<TS_REQ_free>>;
using TsRespPtr = std::unique_ptr<TS_RESP, OpenSslDeleter<TS_RESP_free>>;
using TsVerifyCtxPtr = std::unique_ptr<TS_VERIFY_CTX, OpenSslDeleter<TS_VERIFY_CTX_free>>;
using OcspRequestPtr = std::unique_ptr<OCSP_REQUEST, OpenSslDeleter<OCSP_REQUEST_free>>;
using OcspResponsePtr = std::unique_ptr<OCSP_RESPONSE, OpenSslDeleter<OCSP_RESPONSE_free>>;
using OcspBasicPtr = std::unique_ptr<OCSP_BASICRESP, OpenSslDeleter<OCSP_BASICRESP_free>>;
using OcspCertIdPtr = std::unique_ptr<OCSP_CERTID, OpenSslDeleter<OCSP_CERTID_free>>;
using X509StorePtr = std::unique_ptr<X509_STORE, OpenSslDeleter<X509_STORE_free>>;
using X509StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, OpenSslDeleter<X509_STORE_CTX_free>>;
using X509CrlPtr = std::unique_ptr<X509_CRL, OpenSslDeleter<X509_CRL_free>>;
using Asn1IntegerPtr = std::unique_ptr<ASN1_INTEGER, OpenSslDeleter<ASN1_INTEGER_free>>;
using InfoAccessPtr = std::unique_ptr<AUTHORITY_INFO_ACCESS, OpenSslDeleter<AUTHORITY_INFO_ACCESS_free>>;
using DistributionPointsPtr = std::unique_ptr<CRL_DIST_POINTS, OpenSslDeleter<CRL_DIST_POINTS_free>>;

// A stack that borrows its certificates (OpenSSL's calls take them this way).
struct X509BorrowedStackFree {
  void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
};
using X509BorrowedStackPtr = std::unique_ptr<STACK_OF(X509), X509BorrowedStackFree>;

using Der = std::vector<unsigned char>;

// The DER encoding of an object through its i2d function; empty when it cannot be encoded.
template <typename T, typename Encode>
Der derOf(T* object, Encode encode) {
  const int length = encode(object, nullptr);
  if (length <= 0) return {};
  Der der(static_cast<std::size_t>(length));
  unsigned char* out = der.data();
  encode(object, &out);
  return der;
}

// An object read from DER, or else from PEM (certificates and CRLs come either way); null when
// it is neither.
template <typename Ptr, typename FromDer, typename FromPem>
Ptr parseDerOrPem(const Der& bytes, FromDer fromDer, FromPem fromPem) {
  const unsigned char* in = bytes.data();
  Ptr object(fromDer(nullptr, &in, static_cast<long>(bytes.size())));
  if (object) return object;
  BioPtr text(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  return Ptr(fromPem(text.get(), nullptr, nullptr, nullptr));
}

// A name in RFC 2253 order with its own UTF-8, and a certificate's subject so, for messages.
std::string nameLine(const X509_NAME* name);
std::string subjectLine(const X509* certificate);

// OpenSSL's last error as a short reason ("certificate has expired"), emptying its queue.
std::string openSslReason();

// An ASN.1 time in seconds since 1970; nothing when it cannot be read.
std::optional<long long> secondsOf(const ASN1_TIME* time);
