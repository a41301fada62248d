/*
 * Name functions are called twice: once for the size they need, then to write the text. Their
 * counts include the terminating null, which is dropped from the result.
 */
#include "platform/certificate_names.h"

namespace {

// Asks a name function for the size it needs, then for the text.
template <typename NameFunction>
std::string sizedText(NameFunction write) {
  const DWORD size = write(nullptr, 0);
  // A size of 1 is the terminator alone, so an empty name gives an empty string.
  if (size <= 1) return {};
  std::string text(size, '\0');
  const DWORD written = write(text.data(), size);
  // For example, "Alice" reports 6, and the text is trimmed to 5 characters.
  text.resize(written > 0 ? written - 1 : 0);
  return text;
}

}  // namespace

std::string issuerNameText(PCCERT_CONTEXT certificate) {
  return sizedText([&](char* text, DWORD capacity) {
    return CertNameToStrA(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, &certificate->pCertInfo->Issuer,
                          CERT_X500_NAME_STR, text, capacity);
  });
}

std::string displayName(PCCERT_CONTEXT certificate, DWORD flags) {
  return sizedText([&](char* text, DWORD capacity) {
    return CertGetNameStringA(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, text, capacity);
  });
}
