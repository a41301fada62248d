/*
 * Reads the key usage bits from the OpenSSL certificate behind the context; a certificate without
 * the extension allows signing.
 */
#include "platform/certificate_key_usage.h"

#include <openssl/x509v3.h>

#include "platform/linux/certificate_record.h"

bool keyUsageAllowsSignatures(PCCERT_CONTEXT certificate) {
  X509* parsed = CertificateRecord::of(certificate)->certificate.get();
  if ((X509_get_extension_flags(parsed) & EXFLAG_KUSAGE) == 0) return true;
  return (X509_get_key_usage(parsed) & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) != 0;
}
