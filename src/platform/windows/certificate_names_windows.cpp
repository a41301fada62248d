#include "platform/certificate_names.h"

#include "platform/windows/wide_text.h"

namespace {

// Asks a wide name function for the size it needs, then for the text, and gives it as UTF-8.
template <typename NameFunction>
std::string sizedText(NameFunction write) {
  const DWORD size = write(nullptr, 0);
  if (size <= 1) return {};
  std::wstring text(size, L'\0');
  const DWORD written = write(text.data(), size);
  text.resize(written > 0 ? written - 1 : 0);
  std::string utf8;
  return toUtf8(text, utf8) ? utf8 : std::string();
}

}  // namespace

std::string issuerNameText(PCCERT_CONTEXT certificate) {
  return sizedText([&](wchar_t* text, DWORD capacity) {
    return CertNameToStrW(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, &certificate->pCertInfo->Issuer,
                          CERT_X500_NAME_STR, text, capacity);
  });
}

std::string displayName(PCCERT_CONTEXT certificate, DWORD flags) {
  return sizedText([&](wchar_t* text, DWORD capacity) {
    return CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, text, capacity);
  });
}
