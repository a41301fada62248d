#include "platform/certificate_key_usage.h"

bool keyUsageAllowsSignatures(PCCERT_CONTEXT certificate) {
  BYTE usage[2] = {};
  if (!CertGetIntendedKeyUsage(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, certificate->pCertInfo, usage, sizeof usage)) {
    return true;  // no key usage extension: unrestricted (or unreadable, which signing then finds)
  }
  return (usage[0] & (CERT_DIGITAL_SIGNATURE_KEY_USAGE | CERT_NON_REPUDIATION_KEY_USAGE)) != 0;
}
