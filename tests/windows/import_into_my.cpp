// Test set-up under Wine: puts a PKCS #12 file's certificate into the current user's "MY"
// store with its RSA key in a key container of its own, as a signature key (AT_SIGNATURE).
// Wine's own PKCS #12 import gives every key the same container and a key spec that its
// signing refuses; this tool works around that for the tests, never for the product.
// Usage: import_into_my FILE.p12 PASSWORD (ASCII)
#include <windows.h>
// windows.h first: wincrypt.h builds on it.
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int fail(const char* step) {
  std::fprintf(stderr, "import_into_my: %s failed (error 0x%08lx)\n", step, GetLastError());
  return 1;
}

std::wstring widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The certificate's key as a private-key blob, re-labelled as a signature key.
bool exportSignatureKey(PCCERT_CONTEXT certificate, std::vector<BYTE>& blob) {
  HCRYPTPROV provider = 0;
  DWORD keySpec = 0;
  BOOL mustFree = FALSE;
  if (!CryptAcquireCertificatePrivateKey(certificate, 0, nullptr, &provider, &keySpec, &mustFree)) return false;
  // Wine reports a key spec of 3, which names no key: the key is found under either real one.
  HCRYPTKEY key = 0;
  DWORD size = 0;
  const bool exported = (CryptGetUserKey(provider, keySpec, &key) || CryptGetUserKey(provider, AT_KEYEXCHANGE, &key) ||
                         CryptGetUserKey(provider, AT_SIGNATURE, &key)) &&
                        CryptExportKey(key, 0, PRIVATEKEYBLOB, 0, nullptr, &size) &&
                        (blob.resize(size), CryptExportKey(key, 0, PRIVATEKEYBLOB, 0, blob.data(), &size));
  if (key != 0) CryptDestroyKey(key);
  if (mustFree) CryptReleaseContext(provider, 0);
  if (!exported) return false;
  reinterpret_cast<BLOBHEADER*>(blob.data())->aiKeyAlg = CALG_RSA_SIGN;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: import_into_my FILE.p12 PASSWORD\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<BYTE> pfx((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CRYPT_DATA_BLOB data{static_cast<DWORD>(pfx.size()), pfx.data()};
  const std::wstring password = widened(argv[2]);
  HCERTSTORE imported = PFXImportCertStore(&data, password.c_str(), CRYPT_EXPORTABLE | CRYPT_USER_KEYSET);
  if (imported == nullptr) return fail("PFXImportCertStore");
  PCCERT_CONTEXT certificate = nullptr;
  std::vector<BYTE> blob;
  while ((certificate = CertEnumCertificatesInStore(imported, certificate)) != nullptr) {
    if (exportSignatureKey(certificate, blob)) break;
  }
  if (certificate == nullptr) return fail("finding the certificate with its key");

  // A container named after the certificate's hash, so every certificate has its own.
  BYTE hash[20];
  DWORD hashSize = sizeof hash;
  if (!CertGetCertificateContextProperty(certificate, CERT_SHA1_HASH_PROP_ID, hash, &hashSize)) {
    return fail("CertGetCertificateContextProperty");
  }
  std::wstring container = L"ovrel-test-";
  for (DWORD i = 0; i < hashSize; ++i) {
    container += L"0123456789abcdef"[hash[i] >> 4];
    container += L"0123456789abcdef"[hash[i] & 15];
  }
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, container.c_str(), MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES, CRYPT_NEWKEYSET) &&
      !CryptAcquireContextW(&provider, container.c_str(), MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES, 0)) {
    return fail("CryptAcquireContext");
  }
  HCRYPTKEY key = 0;
  if (!CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key)) return fail("CryptImportKey");
  CryptDestroyKey(key);
  CryptReleaseContext(provider, 0);

  HCERTSTORE my = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY");
  PCCERT_CONTEXT added = nullptr;
  if (my == nullptr || !CertAddCertificateContextToStore(my, certificate, CERT_STORE_ADD_REPLACE_EXISTING, &added)) {
    return fail("adding the certificate to MY");
  }
  CRYPT_KEY_PROV_INFO keyInfo{};
  keyInfo.pwszContainerName = const_cast<wchar_t*>(container.c_str());
  keyInfo.pwszProvName = const_cast<wchar_t*>(MS_ENH_RSA_AES_PROV_W);
  keyInfo.dwProvType = PROV_RSA_AES;
  keyInfo.dwKeySpec = AT_SIGNATURE;
  if (!CertSetCertificateContextProperty(added, CERT_KEY_PROV_INFO_PROP_ID, 0, &keyInfo)) {
    return fail("CertSetCertificateContextProperty");
  }
  CertFreeCertificateContext(added);
  CertFreeCertificateContext(certificate);
  CertCloseStore(my, 0);
  CertCloseStore(imported, 0);
  return 0;
}
