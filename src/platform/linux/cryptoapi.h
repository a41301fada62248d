// Certificate store, certificate and key operations with the shapes and conventions of the
// Windows cryptography interface, implemented over OpenSSL and the user's on-disk store.
// Callers rely on these conventions: serial numbers and signatures least significant byte
// first, name texts in the X.500 string form, BOOL results with the reason in GetLastError.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = uint8_t;
using DWORD = uint32_t;
using ALG_ID = uint32_t;
using HCRYPTPROV = uintptr_t;
using HCRYPTHASH = uintptr_t;
using HCRYPTKEY = uintptr_t;
using NCRYPT_KEY_HANDLE = uintptr_t;
using SECURITY_STATUS = int32_t;

class CertificateStore;
using HCERTSTORE = CertificateStore*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

struct CRYPT_INTEGER_BLOB {
  DWORD cbData;
  BYTE* pbData;
};
using CERT_NAME_BLOB = CRYPT_INTEGER_BLOB;

struct CERT_INFO {
  DWORD dwVersion;
  CRYPT_INTEGER_BLOB SerialNumber;  // least significant byte first
  CERT_NAME_BLOB Issuer;            // DER of the issuer's Name
  CERT_NAME_BLOB Subject;           // DER of the subject's Name
};

struct CERT_CONTEXT {
  DWORD dwCertEncodingType;
  BYTE* pbCertEncoded;
  DWORD cbCertEncoded;
  CERT_INFO* pCertInfo;
  HCERTSTORE hCertStore;
};
using PCCERT_CONTEXT = const CERT_CONTEXT*;

class KeyPrompt;

// Encodings, store, names.
inline constexpr DWORD X509_ASN_ENCODING = 0x00000001;
inline constexpr DWORD PKCS_7_ASN_ENCODING = 0x00010000;
inline constexpr uintptr_t CERT_STORE_PROV_SYSTEM_W = 10;
inline constexpr DWORD CERT_SYSTEM_STORE_CURRENT_USER = 0x00010000;
inline constexpr DWORD CERT_X500_NAME_STR = 3;
inline constexpr DWORD CERT_NAME_SIMPLE_DISPLAY_TYPE = 4;
inline constexpr DWORD CERT_NAME_ISSUER_FLAG = 0x1;

// Keys and hashes.
inline constexpr DWORD AT_KEYEXCHANGE = 1;
inline constexpr DWORD AT_SIGNATURE = 2;
inline constexpr ALG_ID CALG_SHA1 = 0x8004;
inline constexpr ALG_ID CALG_SHA_256 = 0x800c;
inline constexpr ALG_ID CALG_SHA_384 = 0x800d;
inline constexpr ALG_ID CALG_SHA_512 = 0x800e;
// pvParameters of CryptAcquireCertificatePrivateKey carries the KeyPrompt* through which the
// key's provider talks to the user, as a window handle does elsewhere.
inline constexpr DWORD CRYPT_ACQUIRE_WINDOW_HANDLE_FLAG = 0x00000080;
// The caller also takes a key of the newer key interface (for EC keys, which the older one
// cannot hold); it then comes as an NCRYPT_KEY_HANDLE with the key spec CERT_NCRYPT_KEY_SPEC.
inline constexpr DWORD CRYPT_ACQUIRE_ALLOW_NCRYPT_KEY_FLAG = 0x00010000;
inline constexpr DWORD CERT_NCRYPT_KEY_SPEC = 0xFFFFFFFF;

// Errors reported through GetLastError.
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_MORE_DATA = 234;
inline constexpr DWORD CRYPT_E_NOT_FOUND = 0x80092004;
inline constexpr DWORD CRYPT_E_NO_KEY_PROPERTY = 0x8009200B;
inline constexpr DWORD CRYPT_E_ASN1_BADTAG = 0x8009310B;
inline constexpr DWORD NTE_BAD_ALGID = 0x80090008;
inline constexpr DWORD NTE_BAD_KEYSET = 0x80090016;
inline constexpr DWORD NTE_BAD_HASH = 0x80090002;
inline constexpr DWORD NTE_FAIL = 0x80090020;
inline constexpr DWORD NTE_INVALID_PARAMETER = 0x80090027;
inline constexpr DWORD NTE_BUFFER_TOO_SMALL = 0x80090028;
inline constexpr DWORD SCARD_W_WRONG_CHV = 0x8010006B;
inline constexpr DWORD SCARD_W_CHV_BLOCKED = 0x8010006C;
inline constexpr DWORD SCARD_W_CANCELLED_BY_USER = 0x8010006E;
inline constexpr DWORD SCARD_E_NO_SMARTCARD = 0x8010000C;

// Opens the current user's store named by `para` (the wide text L"MY"). Null when it cannot
// be read; a store that does not exist yet opens empty.
HCERTSTORE CertOpenStore(uintptr_t provider, DWORD encodingType, HCRYPTPROV cryptProv, DWORD flags, const void* para);
BOOL CertCloseStore(HCERTSTORE store, DWORD flags);

// The certificate after `previous` (or the first), null after the last. Contexts belong to the store.
PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE store, PCCERT_CONTEXT previous);

// A context of its own for DER bytes, null when they are not an X.509 certificate.
PCCERT_CONTEXT CertCreateCertificateContext(DWORD encodingType, const BYTE* encoded, DWORD encodedLength);
BOOL CertFreeCertificateContext(PCCERT_CONTEXT context);

// Writes the name as text into `text` (cut to `capacity` characters with its terminating zero)
// and returns the characters written with the zero; with no buffer, the size needed.
DWORD CertNameToStrA(DWORD encodingType, const CERT_NAME_BLOB* name, DWORD strType, char* text, DWORD capacity);
DWORD CertGetNameStringA(PCCERT_CONTEXT context, DWORD type, DWORD flags, void* typePara, char* name, DWORD capacity);

// Finds the certificate's private key; unlocking it waits for the first signature.
BOOL CryptAcquireCertificatePrivateKey(PCCERT_CONTEXT context, DWORD flags, void* parameters, HCRYPTPROV* provider,
                                       DWORD* keySpec, BOOL* callerMustFree);
BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags);

BOOL CryptCreateHash(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash);
BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD length, DWORD flags);
// With no buffer: the signature's size. With one: the signature, least significant byte first.
BOOL CryptSignHashA(HCRYPTHASH hash, DWORD keySpec, const char* description, DWORD flags, BYTE* signature,
                    DWORD* signatureLength);
BOOL CryptDestroyHash(HCRYPTHASH hash);

// What an RSA key of the newer key interface wraps the digest in: PKCS #1 v1.5 with the
// DigestInfo of the named hash.
struct BCRYPT_PKCS1_PADDING_INFO {
  const wchar_t* pszAlgId;
};
inline constexpr DWORD BCRYPT_PAD_PKCS1 = 0x00000002;

// The newer key interface: signs a hash the caller made. For an EC key the signature is r
// and s, each as long as the curve's order, most significant byte first; no padding info
// or flags apply. This platform gives the newer interface EC keys only. With no buffer: the signature's size in *result. 0 or the error.
SECURITY_STATUS NCryptSignHash(NCRYPT_KEY_HANDLE key, void* paddingInfo, const BYTE* hashValue, DWORD hashLength,
                               BYTE* signature, DWORD signatureLength, DWORD* result, DWORD flags);
SECURITY_STATUS NCryptFreeObject(NCRYPT_KEY_HANDLE object);

DWORD GetLastError();
void SetLastError(DWORD error);
