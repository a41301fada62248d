// Test set-up under Wine: puts a PKCS #12 file's certificate and key into the current user's
// "MY" store as Windows' own import does by default: the key where PFXImportCertStore puts it
// (its default provider, the classic RSA one, as a key-exchange key). Two faults of Wine's
// import are mended here, and only these: it gives every key the same container (so each key
// is moved into a container of its own, in the same provider), and it records a key spec of 3,
// which names no key (the key is recorded as the key-exchange key Windows makes it).
// Usage: import_into_my FILE.p12 PASSWORD [OTHER.p12]  (PASSWORD ASCII; with OTHER, the
// certificate is paired with OTHER's key instead of its own, as a store gone wrong would have it)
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

// Where the import put the certificate's key.
bool keyProviderInfo(PCCERT_CONTEXT certificate, std::vector<BYTE>& info) {
  DWORD size = 0;
  if (!CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size)) return false;
  info.resize(size);
  return CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, info.data(), &size) != FALSE;
}

// The certificate's key as a private-key blob.
bool exportKey(PCCERT_CONTEXT certificate, std::vector<BYTE>& blob) {
  HCRYPTPROV provider = 0;
  DWORD keySpec = 0;
  BOOL mustFree = FALSE;
  if (!CryptAcquireCertificatePrivateKey(certificate, 0, nullptr, &provider, &keySpec, &mustFree)) return false;
  HCRYPTKEY key = 0;
  DWORD size = 0;
  const bool exported = (CryptGetUserKey(provider, keySpec, &key) || CryptGetUserKey(provider, AT_KEYEXCHANGE, &key) ||
                         CryptGetUserKey(provider, AT_SIGNATURE, &key)) &&
                        CryptExportKey(key, 0, PRIVATEKEYBLOB, 0, nullptr, &size) &&
                        (blob.resize(size), CryptExportKey(key, 0, PRIVATEKEYBLOB, 0, blob.data(), &size));
  if (key != 0) CryptDestroyKey(key);
  if (mustFree) CryptReleaseContext(provider, 0);
  if (!exported) return false;
  reinterpret_cast<BLOBHEADER*>(blob.data())->aiKeyAlg = CALG_RSA_KEYX;
  return true;
}

std::wstring containerFor(PCCERT_CONTEXT certificate) {
  BYTE hash[20];
  DWORD hashSize = sizeof hash;
  if (!CertGetCertificateContextProperty(certificate, CERT_SHA1_HASH_PROP_ID, hash, &hashSize)) return {};
  std::wstring container = L"ovrel-test-";
  for (DWORD i = 0; i < hashSize; ++i) {
    container += L"0123456789abcdef"[hash[i] >> 4];
    container += L"0123456789abcdef"[hash[i] & 15];
  }
  return container;
}

// The certificate that has a key in the PKCS #12 file, with that key's blob and where it lies.
PCCERT_CONTEXT importPfx(const char* file, const std::wstring& password, HCERTSTORE& imported, std::vector<BYTE>& blob,
                         std::vector<BYTE>& info) {
  std::ifstream in(file, std::ios::binary);
  std::vector<BYTE> pfx((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CRYPT_DATA_BLOB data{static_cast<DWORD>(pfx.size()), pfx.data()};
  // Exportable only so that the key can be moved out of Wine's shared container.
  imported = PFXImportCertStore(&data, password.c_str(), CRYPT_EXPORTABLE);
  if (imported == nullptr) return nullptr;
  PCCERT_CONTEXT certificate = nullptr;
  while ((certificate = CertEnumCertificatesInStore(imported, certificate)) != nullptr) {
    if (keyProviderInfo(certificate, info) && exportKey(certificate, blob)) break;
  }
  return certificate;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: import_into_my FILE.p12 PASSWORD [OTHER.p12]\n", stderr);
    return 2;
  }
  const std::wstring password = widened(argv[2]);
  HCERTSTORE imported = nullptr;
  std::vector<BYTE> blob;
  std::vector<BYTE> info;
  PCCERT_CONTEXT certificate = importPfx(argv[1], password, imported, blob, info);
  if (certificate == nullptr) return fail("importing the certificate with its key");
  HCERTSTORE other = nullptr;
  std::vector<BYTE> otherInfo;
  if (argc == 4 && importPfx(argv[3], password, other, blob, otherInfo) == nullptr) return fail("importing the other key");
  auto* keyInfo = reinterpret_cast<CRYPT_KEY_PROV_INFO*>(info.data());

  std::wstring container = containerFor(certificate);
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, container.c_str(), keyInfo->pwszProvName, keyInfo->dwProvType, CRYPT_NEWKEYSET) &&
      !CryptAcquireContextW(&provider, container.c_str(), keyInfo->pwszProvName, keyInfo->dwProvType, 0)) {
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
  keyInfo->pwszContainerName = container.data();
  keyInfo->dwKeySpec = AT_KEYEXCHANGE;
  if (!CertSetCertificateContextProperty(added, CERT_KEY_PROV_INFO_PROP_ID, 0, keyInfo)) {
    return fail("CertSetCertificateContextProperty");
  }
  std::fprintf(stdout, "%ls (type %lu)\n", keyInfo->pwszProvName, keyInfo->dwProvType);
  CertFreeCertificateContext(added);
  CertFreeCertificateContext(certificate);
  CertCloseStore(my, 0);
  CertCloseStore(imported, 0);
  if (other != nullptr) CertCloseStore(other, 0);
  return 0;
}
