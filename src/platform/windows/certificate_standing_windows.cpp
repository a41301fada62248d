/*
 * Reads a certificate's standing from the system's certificate functions: whether the current time
 * lies inside its validity period, and the raw encoded value of its extension under the
 * kQcStatementsOid identifier.
 */
#include "platform/certificate_standing.h"

namespace {

constexpr char kQcStatementsOid[] = "1.3.6.1.5.5.7.1.3";

}  // namespace

CertificateValidity validityNow(PCCERT_CONTEXT certificate) {
  // With no time given the current system time is used; a negative result means before the start,
  // a positive one after the end.
  const LONG comparison = CertVerifyTimeValidity(nullptr, certificate->pCertInfo);
  if (comparison < 0) return CertificateValidity::NotYetValid;
  if (comparison > 0) return CertificateValidity::Expired;
  return CertificateValidity::Current;
}

std::vector<BYTE> qcStatementsOf(PCCERT_CONTEXT certificate) {
  const CERT_INFO* info = certificate->pCertInfo;
  const CERT_EXTENSION* extension = CertFindExtension(kQcStatementsOid, info->cExtension, info->rgExtension);
  // No such extension gives an empty vector.
  if (extension == nullptr) return {};
  return std::vector<BYTE>(extension->Value.pbData, extension->Value.pbData + extension->Value.cbData);
}
