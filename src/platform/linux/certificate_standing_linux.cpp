/*
 * Answers from the OpenSSL certificate behind the context: validity against the current time, and
 * the raw qcStatements extension.
 */
#include "platform/certificate_standing.h"

#include <openssl/x509v3.h>

#include "platform/linux/certificate_record.h"

CertificateValidity validityNow(PCCERT_CONTEXT certificate) {
  const X509* parsed = CertificateRecord::of(certificate)->certificate.get();
  // X509_cmp_current_time is positive when the time lies after now, so a notBefore in the future
  // means not yet valid, and a notAfter in the past means expired.
  if (X509_cmp_current_time(X509_get0_notBefore(parsed)) > 0) return CertificateValidity::NotYetValid;
  if (X509_cmp_current_time(X509_get0_notAfter(parsed)) < 0) return CertificateValidity::Expired;
  return CertificateValidity::Current;
}

std::vector<BYTE> qcStatementsOf(PCCERT_CONTEXT certificate) {
  const X509* parsed = CertificateRecord::of(certificate)->certificate.get();
  // Searching from -1 finds the first qcStatements extension.
  const int index = X509_get_ext_by_NID(parsed, NID_qcStatements, -1);
  if (index < 0) return {};
  // The extension's value octets are the DER of the SEQUENCE itself, without the OCTET STRING
  // wrapping.
  const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(X509_get_ext(parsed, index));
  const unsigned char* bytes = ASN1_STRING_get0_data(value);
  return std::vector<BYTE>(bytes, bytes + ASN1_STRING_length(value));
}
