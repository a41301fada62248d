/*
 * Builds RFC 3161 requests and checks what comes back. A fresh answer goes through: whole-DER
 * parse, granted status, the same imprint and nonce as the request, exactly one signer,
 * time-stamping usage, then signature and chain against the trust store. A token already embedded
 * follows the same path, except that its imprint is recomputed through a caller function with the
 * token's own digest and it has no nonce. readTimeStampToken only reads a token without checking
 * it. checkTimeStampTime is a separate step that compares the resulting seconds with the clock,
 * the signer's validity and SigningTime.
 */
#include "validation/time_stamp.h"

#include <openssl/rand.h>

#include <algorithm>

#include "validation/certificate_sources.h"
#include "validation/check_failure.h"

namespace {

// The default subject of every failure message, used whenever a check runs on a fresh answer
// rather than on a named token.
constexpr char kAnswer[] = "the time-stamping authority's answer";
constexpr int kNonceBytes = 16;

using Pkcs7Ptr = std::unique_ptr<PKCS7, OpenSslDeleter<PKCS7_free>>;

// Every token failure is a service failure whose message starts with the token's name, such as
// "the time-stamping authority's answer refuses the request (PKIStatus 2)".
[[noreturn]] void failToken(const std::string& token, const std::string& why) { failService(token + " " + why); }
[[noreturn]] void failAnswer(const std::string& why) { failToken(kAnswer, why); }

Asn1IntegerPtr randomNonce() {
  unsigned char bytes[kNonceBytes];
  if (RAND_bytes(bytes, sizeof bytes) != 1) failService("no random nonce could be made");
  bytes[0] &= 0x7f;  // a positive INTEGER
  // BN_bin2bn reads the 16 bytes big-endian, so with the first byte's top bit cleared the value is
  // below 2^127.
  BignumPtr number(BN_bin2bn(bytes, sizeof bytes, nullptr));
  return Asn1IntegerPtr(BN_to_ASN1_INTEGER(number.get(), nullptr));
}

// Turns an ASN.1 time into seconds and blames the named token when it cannot be read;
// checkTimeStampTime also uses it for the signer's validity dates.
long long readTime(const ASN1_TIME* time, const std::string& token = kAnswer) {
  const std::optional<long long> seconds = secondsOf(time);
  if (!seconds) failToken(token, "carries a time that cannot be read");
  return *seconds;
}

// Renders genTime as OpenSSL prints it through a memory BIO; the text is used only in messages,
// and the comparisons use genTime seconds.
std::string timeText(const ASN1_GENERALIZEDTIME* time) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  ASN1_GENERALIZEDTIME_print(bio.get(), time);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

// Only granted and granted-with-modifications pass. A granted status without a token or TSTInfo is
// refused as well, because later steps read both without further checks.
void checkGranted(TS_RESP* response) {
  const TS_STATUS_INFO* status = TS_RESP_get_status_info(response);
  const long code = ASN1_INTEGER_get(TS_STATUS_INFO_get0_status(status));
  if (code != TS_STATUS_GRANTED && code != TS_STATUS_GRANTED_WITH_MODS) {
    failAnswer("refuses the request (PKIStatus " + std::to_string(code) + ")");
  }
  if (TS_RESP_get_token(response) == nullptr || TS_RESP_get_tst_info(response) == nullptr) {
    failAnswer("grants the request but holds no time-stamp token");
  }
}

void checkImprintAndNonce(TS_TST_INFO* info, TS_REQ* request) {
  TS_MSG_IMPRINT* asked = TS_REQ_get_msg_imprint(request);
  TS_MSG_IMPRINT* given = TS_TST_INFO_get_msg_imprint(info);
  // Both the digest algorithm's OID and the digest bytes must equal the request's. The same bytes
  // under another algorithm still fail.
  if (OBJ_cmp(TS_MSG_IMPRINT_get_algo(asked)->algorithm, TS_MSG_IMPRINT_get_algo(given)->algorithm) != 0 ||
      ASN1_OCTET_STRING_cmp(TS_MSG_IMPRINT_get_msg(asked), TS_MSG_IMPRINT_get_msg(given)) != 0) {
    failAnswer("is a time-stamp over another digest than the signature value's");
  }
  const ASN1_INTEGER* nonce = TS_TST_INFO_get_nonce(info);
  // A token without a nonce fails even though the request carried one, so an answer that cannot be
  // tied to this request is refused.
  if (nonce == nullptr || ASN1_INTEGER_cmp(nonce, TS_REQ_get_nonce(request)) != 0) {
    failAnswer("carries another nonce than the request's");
  }
}

// Copies the token's DER and takes one reference on each carried certificate and on the signer.
// This lets the returned X509Ptrs outlive the PKCS7 that the callers free. PKCS7_get0_signers must
// find exactly one signer; zero or two both fail.
TimeStamp describeToken(PKCS7* token, const std::string& name = kAnswer) {
  if (token == nullptr || PKCS7_type_is_signed(token) == 0 || token->d.sign == nullptr) {
    failToken(name, "holds no signed time-stamp token");
  }
  TimeStamp stamp;
  stamp.token = derOf(token, i2d_PKCS7);
  STACK_OF(X509)* carried = token->d.sign->cert;
  for (int i = 0; i < sk_X509_num(carried); ++i) {
    X509* certificate = sk_X509_value(carried, i);
    X509_up_ref(certificate);
    stamp.certificates.emplace_back(certificate);
  }
  X509BorrowedStackPtr signers(PKCS7_get0_signers(token, nullptr, 0));
  if (!signers || sk_X509_num(signers.get()) != 1) failToken(name, "names no certificate of its signer");
  X509* signer = sk_X509_value(signers.get(), 0);
  X509_up_ref(signer);
  stamp.signer.reset(signer);
  return stamp;
}

void checkTimeStampingUnit(X509* signer, const std::string& token = kAnswer) {
  // The extension must be present and must list time-stamping. A certificate with no extended key
  // usage at all fails the same way as one whose extension omits time-stamping.
  if ((X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) == 0 ||
      (X509_get_extended_key_usage(signer) & XKU_TIMESTAMP) == 0) {
    failToken(token, "is signed by " + subjectLine(signer) + ", which is no time-stamping unit (no time-stamping usage)");
  }
}

void checkSignature(TS_RESP* response, TS_REQ* request, X509_STORE* trust) {
  // The context is derived from the request, so the verification compares against that request,
  // and the signature check is added on top.
  TsVerifyCtxPtr context(TS_REQ_to_TS_VERIFY_CTX(request, nullptr));
  if (!context) failService("the time-stamp check could not start");
  TS_VERIFY_CTX_add_flags(context.get(), TS_VFY_SIGNATURE);
  X509_STORE_up_ref(trust);
  TS_VERIFY_CTX_set_store(context.get(), trust);
  // On failure the message names the signer when exactly one is found. It prefers chainFailure's
  // account of the chain, built from the store and the token's carried certificates, and falls
  // back to the queued OpenSSL reason when that account is empty.
  if (TS_RESP_verify_response(context.get(), response) != 1) {
    X509* signer = nullptr;
    PKCS7* token = TS_RESP_get_token(response);
    X509BorrowedStackPtr signers(token != nullptr ? PKCS7_get0_signers(token, nullptr, 0) : nullptr);
    if (signers && sk_X509_num(signers.get()) == 1) signer = sk_X509_value(signers.get(), 0);
    const std::string reason = openSslReason();
    const std::string chain = signer != nullptr ? chainFailure(signer, trust, token->d.sign->cert) : "";
    const std::string by = signer != nullptr ? ", signed by " + subjectLine(signer) + "," : "";
    failAnswer(by + " does not verify: " + (chain.empty() ? reason : chain));
  }
}

// The digest comes from the token itself, and imprintOf recomputes the covered data with it. For
// example, a SHA-256 token gets a 32-byte value from imprintOf, which must equal the token's 32
// imprint bytes.
void checkImprint(TS_TST_INFO* info, const std::function<Der(const EVP_MD*)>& imprintOf, const std::string& token) {
  TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info);
  const EVP_MD* digest = EVP_get_digestbyobj(TS_MSG_IMPRINT_get_algo(imprint)->algorithm);
  if (digest == nullptr) failToken(token, "names a digest this tool does not know");
  const Der expected = imprintOf(digest);
  const ASN1_OCTET_STRING* given = TS_MSG_IMPRINT_get_msg(imprint);
  if (static_cast<std::size_t>(ASN1_STRING_length(given)) != expected.size() ||
      !std::equal(expected.begin(), expected.end(), ASN1_STRING_get0_data(given))) {
    failToken(token, "is a time-stamp over other data than this signature's");
  }
}

// Sets only the signature flag, because the imprint was already compared by checkImprint and an
// embedded token has no request nonce to compare.
void checkTokenSignature(PKCS7* token, X509* signer, X509_STORE* trust, const std::string& name) {
  TsVerifyCtxPtr context(TS_VERIFY_CTX_new());
  if (!context) failService("the time-stamp check could not start");
  TS_VERIFY_CTX_set_flags(context.get(), TS_VFY_SIGNATURE);
  X509_STORE_up_ref(trust);
  TS_VERIFY_CTX_set_store(context.get(), trust);
  if (TS_RESP_verify_token(context.get(), token) != 1) {
    const std::string reason = openSslReason();
    const std::string chain = chainFailure(signer, trust, token->d.sign->cert);
    failToken(name, "signed by " + subjectLine(signer) + " does not verify: " + (chain.empty() ? reason : chain));
  }
}

}  // namespace

// Every construction step is chained in one condition, so the first step that fails stops the rest
// with a single service failure. Asking for the certificate (cert_req 1) puts the signer's
// certificate in the token, where describeToken looks for it.
TimeStampRequest makeTimeStampRequest(const Der& imprint, const EVP_MD* digest) {
  TimeStampRequest made{TsReqPtr(TS_REQ_new()), {}};
  std::unique_ptr<TS_MSG_IMPRINT, OpenSslDeleter<TS_MSG_IMPRINT_free>> message(TS_MSG_IMPRINT_new());
  std::unique_ptr<X509_ALGOR, OpenSslDeleter<X509_ALGOR_free>> algorithm(X509_ALGOR_new());
  Asn1IntegerPtr nonce = randomNonce();
  if (!made.request || !message || !algorithm || !nonce ||
      X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(EVP_MD_get_type(digest)), V_ASN1_NULL, nullptr) != 1 ||
      TS_MSG_IMPRINT_set_algo(message.get(), algorithm.get()) != 1 ||
      TS_MSG_IMPRINT_set_msg(message.get(), const_cast<unsigned char*>(imprint.data()), static_cast<int>(imprint.size())) != 1 ||
      TS_REQ_set_version(made.request.get(), 1) != 1 || TS_REQ_set_msg_imprint(made.request.get(), message.get()) != 1 ||
      TS_REQ_set_nonce(made.request.get(), nonce.get()) != 1 || TS_REQ_set_cert_req(made.request.get(), 1) != 1) {
    failService("the time-stamp request could not be made");
  }
  // The DER is what gets sent; the parsed request stays so the answer can be checked against its
  // imprint and nonce.
  made.der = derOf(made.request.get(), i2d_TS_REQ);
  return made;
}

TimeStamp checkTimeStampResponse(const Der& answer, const TimeStampRequest& request, X509_STORE* trust) {
  const unsigned char* in = answer.data();
  TsRespPtr response(d2i_TS_RESP(nullptr, &in, static_cast<long>(answer.size())));
  // Bytes left over after the response count as not a time-stamp response, so only an exact DER
  // encoding is accepted.
  if (!response || in != answer.data() + answer.size()) failAnswer("is not a time-stamp response");
  checkGranted(response.get());
  TS_TST_INFO* info = TS_RESP_get_tst_info(response.get());
  // Comparing the nonce with this request's makes an answer given to another request fail here.
  checkImprintAndNonce(info, request.request.get());
  TimeStamp stamp = describeToken(TS_RESP_get_token(response.get()));
  checkTimeStampingUnit(stamp.signer.get());
  checkSignature(response.get(), request.request.get(), trust);
  // The message text and the seconds both come from the same genTime of the TSTInfo.
  stamp.time = timeText(TS_TST_INFO_get_time(info));
  stamp.genTime = readTime(TS_TST_INFO_get_time(info));
  return stamp;
}

TimeStamp checkTimeStampToken(const Der& token, const std::function<Der(const EVP_MD*)>& imprintOf, X509_STORE* trust,
                              const std::string& name) {
  const unsigned char* in = token.data();
  Pkcs7Ptr parsed(d2i_PKCS7(nullptr, &in, static_cast<long>(token.size())));
  // A token that is not PKCS#7 at all fails here. describeToken then requires signed data, and
  // PKCS7_to_TS_TST_INFO requires TSTInfo content.
  if (!parsed) failToken(name, "cannot be read");
  TimeStamp stamp = describeToken(parsed.get(), name);
  std::unique_ptr<TS_TST_INFO, OpenSslDeleter<TS_TST_INFO_free>> info(PKCS7_to_TS_TST_INFO(parsed.get()));
  if (!info) failToken(name, "holds no time-stamp");
  checkImprint(info.get(), imprintOf, name);
  checkTimeStampingUnit(stamp.signer.get(), name);
  checkTokenSignature(parsed.get(), stamp.signer.get(), trust, name);
  stamp.time = timeText(TS_TST_INFO_get_time(info.get()));
  stamp.genTime = readTime(TS_TST_INFO_get_time(info.get()), name);
  return stamp;
}

// Nothing is verified: no imprint, usage, signature or chain. A token that is not PKCS#7 or holds
// no TSTInfo is reported as unusable input, while describeToken's own failures remain service
// failures.
TimeStamp readTimeStampToken(const Der& token) {
  const unsigned char* in = token.data();
  Pkcs7Ptr parsed(d2i_PKCS7(nullptr, &in, static_cast<long>(token.size())));
  if (!parsed) failUnusableInput("the signature's time-stamp token cannot be read");
  TimeStamp stamp = describeToken(parsed.get());
  std::unique_ptr<TS_TST_INFO, OpenSslDeleter<TS_TST_INFO_free>> info(PKCS7_to_TS_TST_INFO(parsed.get()));
  if (!info) failUnusableInput("the signature's time-stamp token holds no time-stamp");
  stamp.time = timeText(TS_TST_INFO_get_time(info.get()));
  stamp.genTime = readTime(TS_TST_INFO_get_time(info.get()));
  return stamp;
}

// Three checks in order: the clock, the signer's validity, and SigningTime. For example, with
// SigningTime 10000 and tolerance 300, a genTime of 9699 fails and 9700 passes. Without a
// SigningTime only the first two checks apply.
void checkTimeStampTime(const TimeStamp& stamp, long long now, std::optional<long long> signingTime,
                        long long signingTimeTolerance) {
  if (stamp.genTime > now + kClockSkewSeconds) {
    failService("the time-stamp's time " + stamp.time + " lies ahead of this machine's clock");
  }
  // Both validity bounds are inclusive, so a genTime equal to notBefore or notAfter still passes.
  const long long notBefore = readTime(X509_get0_notBefore(stamp.signer.get()));
  const long long notAfter = readTime(X509_get0_notAfter(stamp.signer.get()));
  if (stamp.genTime < notBefore || stamp.genTime > notAfter) {
    failService("the time-stamp's time " + stamp.time + " lies outside the validity of " +
                   subjectLine(stamp.signer.get()));
  }
  if (signingTime && stamp.genTime < *signingTime - signingTimeTolerance) {
    failService("the time-stamp's time " + stamp.time + " lies before the signature's SigningTime by more than " +
                   std::to_string(signingTimeTolerance) + " s");
  }
}
