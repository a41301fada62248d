/*
 * Builds the test PKI with OpenSSL. It generates RSA and EC keys once per process and parameter,
 * assembles X.509 v3 certificates from a CertificateSpec, serialises certificates and keys as DER,
 * PEM, PKCS #8 or PKCS #12, writes files and verifies signatures. A failing build step throws
 * std::runtime_error through check, so a test stops there instead of going on with null handles.
 * The static maps keep ownership of the keys they hand out for the whole process.
 */
#include "test_pki.h"

#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

X509NamePtr nameOf(const DistinguishedName& attributes) {
  X509NamePtr name(X509_NAME_new());
  for (const NameAttribute& attribute : attributes) {
    // Set -1 adds the attribute to the previous RDN as a multi-valued component; set 0 starts a
    // new RDN, appended at loc -1.
    check(X509_NAME_add_entry_by_txt(name.get(), attribute.field.c_str(), MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(attribute.value.data()),
                                     static_cast<int>(attribute.value.size()), -1, attribute.joinPrevious ? -1 : 0) == 1,
          "name attribute");
  }
  return name;
}

std::string bioText(BIO* bio) {
  char* data = nullptr;
  // The memory BIO's bytes are not null-terminated, so the returned length bounds the copy.
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

EVP_PKEY* sharedRsaKey(int bits, int which) {
  // Keyed by size and index, so one size can give distinct keys, e.g. {2048, 0} and {2048, 1};
  // later calls return the same pointer.
  static std::map<std::pair<int, int>, EvpPkeyPtr> keys;
  EvpPkeyPtr& key = keys[{bits, which}];
  // A failed generation leaves the slot null, so check throws and the next call tries again.
  if (!key) key.reset(EVP_RSA_gen(static_cast<unsigned>(bits)));
  check(key != nullptr, "RSA key");
  return key.get();
}

EVP_PKEY* sharedEcKey(const std::string& curve) {
  static std::map<std::string, EvpPkeyPtr> keys;
  EvpPkeyPtr& key = keys[curve];
  if (!key) key.reset(EVP_EC_gen(curve.c_str()));
  check(key != nullptr, "EC key");
  return key.get();
}

namespace {

// qcStatements (RFC 3739): a SEQUENCE OF QCStatement, each here a SEQUENCE of its OID alone.
void addQcStatements(X509* certificate, const std::vector<std::string>& statementIds) {
  std::vector<unsigned char> statements;
  for (const std::string& id : statementIds) {
    ASN1_OBJECT* object = OBJ_txt2obj(id.c_str(), 1);
    check(object != nullptr, "statement OID");
    unsigned char* der = nullptr;
    const int length = i2d_ASN1_OBJECT(object, &der);
    ASN1_OBJECT_free(object);
    // Only short-form DER lengths are written, so an OID encoding of 128 bytes or more is refused.
    check(length > 0 && length < 0x80, "statement OID encoding");
    statements.push_back(0x30);
    statements.push_back(static_cast<unsigned char>(length));
    statements.insert(statements.end(), der, der + length);
    OPENSSL_free(der);
  }
  check(statements.size() < 0x80, "short statements");
  // The outer SEQUENCE header goes in front last, once the total is known; e.g. one OID of 8 DER
  // bytes gives a 10-byte statement and the header 30 0A.
  statements.insert(statements.begin(), {0x30, static_cast<unsigned char>(statements.size())});
  ASN1_OCTET_STRING* value = ASN1_OCTET_STRING_new();
  check(value != nullptr && ASN1_OCTET_STRING_set(value, statements.data(), static_cast<int>(statements.size())) == 1,
        "qcStatements value");
  // Added as non-critical, with the DER built by hand as its value; X509_add_ext stores its own
  // copy, so the local extension is freed.
  X509_EXTENSION* extension = X509_EXTENSION_create_by_NID(nullptr, NID_qcStatements, 0, value);
  ASN1_OCTET_STRING_free(value);
  check(extension != nullptr, "qcStatements extension");
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

}  // namespace

X509Ptr makeCertificate(const CertificateSpec& spec, EVP_PKEY* subjectKey, X509* issuer, EVP_PKEY* issuerKey) {
  X509Ptr certificate(X509_new());
  // Version value 2 means X.509 v3, which extensions need.
  check(X509_set_version(certificate.get(), 2) == 1, "version");
  // The serial bytes are read big-endian; e.g. {0x01, 0x00} gives serial 256.
  BignumPtr serial(BN_bin2bn(spec.serial.data(), static_cast<int>(spec.serial.size()), nullptr));
  check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) != nullptr, "serial");
  // Both bounds are offsets from the current time; the default notBefore of -3600 starts validity
  // an hour ago.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), spec.notBeforeSeconds);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), spec.notAfterSeconds);
  X509NamePtr subject = nameOf(spec.subject);
  check(X509_set_subject_name(certificate.get(), subject.get()) == 1, "subject");
  // With no issuer the certificate names itself, but the signature still comes from issuerKey.
  check(X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : subject.get()) == 1, "issuer");
  check(X509_set_pubkey(certificate.get(), subjectKey) == 1, "public key");
  if (spec.paddingBytes > 0) {
    // A UTF8String comment of paddingBytes 'p' characters, which grows the DER by at least that
    // many bytes.
    const std::string comment = "ASN1:UTF8String:" + std::string(spec.paddingBytes, 'p');
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, nullptr, NID_netscape_comment, comment.c_str());
    check(extension != nullptr, "padding extension");
    X509_add_ext(certificate.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }
  if (!spec.keyUsage.empty()) {
    // The value is in OpenSSL config syntax; e.g. keyUsage "digitalSignature" becomes
    // "critical,digitalSignature".
    X509_EXTENSION* extension =
        X509V3_EXT_conf_nid(nullptr, nullptr, NID_key_usage, ("critical," + spec.keyUsage).c_str());
    check(extension != nullptr, "key usage extension");
    X509_add_ext(certificate.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }
  if (!spec.qcStatements.empty()) addQcStatements(certificate.get(), spec.qcStatements);
  // Signed after every extension is in place, always with SHA-256.
  check(X509_sign(certificate.get(), issuerKey, EVP_sha256()) > 0, "signature");
  return certificate;
}

std::vector<unsigned char> derOf(X509* certificate) {
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  check(length > 0, "DER");
  std::vector<unsigned char> bytes(der, der + length);
  OPENSSL_free(der);
  return bytes;
}

std::string pemOf(X509* certificate) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  check(PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM");
  return bioText(bio.get());
}

std::string privateKeyPem(EVP_PKEY* key, const char* password) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  const EVP_CIPHER* cipher = password ? EVP_aes_128_cbc() : nullptr;
  check(PEM_write_bio_PKCS8PrivateKey(bio.get(), key, cipher, password, password ? static_cast<int>(std::strlen(password)) : 0,
                                      nullptr, nullptr) == 1,
        "key PEM");
  return bioText(bio.get());
}

std::vector<unsigned char> pkcs12Of(X509* certificate, EVP_PKEY* key, X509* authority, const char* password) {
  X509StackPtr authorities(sk_X509_new_null());
  if (authority) {
    // The extra reference gives the stack its own hold on the caller's certificate.
    X509_up_ref(authority);
    sk_X509_push(authorities.get(), authority);
  }
  // The friendly name is "test"; the zeros pick OpenSSL's default algorithms, iteration counts and
  // key type.
  Pkcs12Ptr pkcs12(PKCS12_create(password, "test", key, certificate, authorities.get(), 0, 0, 0, 0, 0));
  check(pkcs12 != nullptr, "PKCS #12");
  unsigned char* der = nullptr;
  const int length = i2d_PKCS12(pkcs12.get(), &der);
  std::vector<unsigned char> bytes(der, der + length);
  OPENSSL_free(der);
  return bytes;
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

void writeFile(const std::filesystem::path& file, const std::vector<unsigned char>& content) {
  writeFile(file, std::string(content.begin(), content.end()));
}

bool verifiesWithSha1(X509* certificate, const std::vector<unsigned char>& data,
                      const std::vector<unsigned char>& signature) {
  return verifiesSignature(certificate, "SHA1", data, signature);
}

bool verifiesSignature(X509* certificate, const char* digestName, const std::vector<unsigned char>& data,
                       std::vector<unsigned char> signature) {
  EVP_PKEY* key = X509_get0_pubkey(certificate);
  if (EVP_PKEY_is_a(key, "EC") == 1) {  // r and s, as XML Signature has them, into DER for OpenSSL
    // Equal halves: e.g. a 64-byte P-256 value splits into a 32-byte r and a 32-byte s.
    const std::size_t half = signature.size() / 2;
    EcdsaSigPtr parsed(ECDSA_SIG_new());
    // ECDSA_SIG_set0 takes ownership of both new bignums, so they are freed with parsed.
    ECDSA_SIG_set0(parsed.get(), BN_bin2bn(signature.data(), static_cast<int>(half), nullptr),
                   BN_bin2bn(signature.data() + half, static_cast<int>(half), nullptr));
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(parsed.get(), &der);
    // A failed encoding gives a negative length, hence an empty signature that does not verify.
    signature.assign(der, der + std::max(length, 0));
    OPENSSL_free(der);
  }
  EvpMdCtxPtr context(EVP_MD_CTX_new());
  // Both init and verify must return exactly 1; an error result, such as a malformed signature,
  // counts as false.
  return EVP_DigestVerifyInit(context.get(), nullptr, EVP_get_digestbyname(digestName), nullptr, key) == 1 &&
         EVP_DigestVerify(context.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}
