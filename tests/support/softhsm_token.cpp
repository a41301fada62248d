/*
 * Sets up a SoftHSM2 token in a directory and fills it with keys and certificates. create writes a
 * configuration, points SOFTHSM2_CONF at it, and initialises a token with softhsm2-util; the other
 * methods use the root and label that create stored. put imports a PEM key through softhsm2-util
 * and adds the certificate through PKCS #11, while putKeyAskingAtEverySignature builds raw
 * attribute templates from OpenSSL key parameters. withSession loads the module afresh, finds the
 * slot by label, logs in as the user, runs the change, and then closes everything.
 */
#include "softhsm_token.h"

// The platform's declarations first: pkcs11.h defines TRUE and FALSE as macros.
#include "platform/linux/token_modules.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/objects.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "page_actions.h"

bool SoftHsmToken::run(const std::string& command) const {
  // Appends (">>") to softhsm.log, so output from all commands accumulates; only exit status zero
  // counts as success.
  return std::system((command + " >>" + (root / "softhsm.log").string() + " 2>&1").c_str()) == 0;
}

bool SoftHsmToken::create(const std::filesystem::path& directory, const std::string& tokenLabel) {
  root = directory;
  label = tokenLabel;
  std::filesystem::create_directories(root / "tokens");
  std::ofstream(root / "softhsm2.conf") << "directories.tokendir = " << (root / "tokens").string()
                                        << "\nobjectstore.backend = file\nlog.level = ERROR\n";
  // setenv changes this process's environment, so both the utilities started later and a module
  // loaded later in this process see this configuration.
  setenv("SOFTHSM2_CONF", (root / "softhsm2.conf").c_str(), 1);
  // --free lets softhsm2-util take the first free slot; the token is then found by its label.
  return run("softhsm2-util --init-token --free --label " + label + " --so-pin 12345678 --pin " + kUserPin);
}

bool SoftHsmToken::put(X509* certificate, EVP_PKEY* key, const std::string& id) {
  if (key != nullptr) {
    const std::filesystem::path keyFile = root / ("key-" + id + ".pem");
    // The key passes through a PEM file in the token directory, because softhsm2-util imports from
    // a file.
    writeFile(keyFile, privateKeyPem(key));
    if (!run("softhsm2-util --import " + keyFile.string() + " --token " + label + " --label key-" + id + " --id " + id +
             " --pin " + kUserPin)) {
      return false;
    }
  }
  unsigned char* subject = nullptr;
  const int subjectLength = i2d_X509_NAME(X509_get_subject_name(certificate), &subject);
  // i2d_X509_NAME allocates the buffer when given a null pointer; a negative length leaves the
  // subject empty.
  std::vector<unsigned char> subjectDer(subject, subject + (subjectLength > 0 ? subjectLength : 0));
  OPENSSL_free(subject);
  return putCertificate(derOf(certificate), subjectDer, id);
}

bool slotOfToken(CK_FUNCTION_LIST* module, const std::string& label, CK_SLOT_ID& slot) {
  // With CK_TRUE, only slots that hold a token are listed; at most 16 are looked at.
  CK_SLOT_ID slots[16];
  CK_ULONG count = 16;
  if (module->C_GetSlotList(CK_TRUE, slots, &count) != CKR_OK) return false;
  for (CK_ULONG i = 0; i < count; ++i) {
    CK_TOKEN_INFO info{};
    if (module->C_GetTokenInfo(slots[i], &info) != CKR_OK) continue;
    std::string tokenLabel(reinterpret_cast<const char*>(info.label), sizeof info.label);
    // PKCS #11 token labels are fixed 32-byte fields padded with spaces, so trailing spaces are
    // trimmed before comparing. A label longer than 32 bytes cannot match.
    tokenLabel.erase(tokenLabel.find_last_not_of(' ') + 1);
    if (tokenLabel == label) {
      slot = slots[i];
      return true;
    }
  }
  return false;
}


bool SoftHsmToken::withSession(const std::function<bool(CK_FUNCTION_LIST*, CK_SESSION_HANDLE)>& change) const {
  CK_FUNCTION_LIST* module = p11_kit_module_load(SoftHsmToken::kModule, 0);
  // Each call loads and initialises its own module and finalises it before returning, so no
  // session or login outlives the change.
  if (module == nullptr || p11_kit_module_initialize(module) != CKR_OK) return false;
  bool changed = false;
  CK_SLOT_ID slot = 0;
  CK_SESSION_HANDLE session = 0;
  if (slotOfToken(module, label, slot) &&
      module->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session) == CKR_OK) {
    // change runs only after the user login succeeds; otherwise the result is false.
    if (module->C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(kUserPin)),
                        std::strlen(kUserPin)) == CKR_OK) {
      changed = change(module, session);
      // Logout and close happen whatever change returns.
      module->C_Logout(session);
    }
    module->C_CloseSession(session);
  }
  p11_kit_module_finalize(module);
  p11_kit_module_release(module);
  return changed;
}

namespace {

// A key's parameter as PKCS #11 takes it: big-endian bytes.
std::vector<unsigned char> bigNumberParameter(EVP_PKEY* key, const char* name) {
  BIGNUM* value = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &value) != 1) return {};
  // BN_num_bytes gives the shortest big-endian form: 65537 becomes the 3 bytes 01 00 01.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(BN_num_bytes(value)));
  BN_bn2bin(value, bytes.data());
  // Cleared before freeing, because some of these parameters are private.
  BN_clear_free(value);
  return bytes;
}

// The named curve's OID in DER, as CKA_EC_PARAMS holds it.
std::vector<unsigned char> curveParameters(EVP_PKEY* key) {
  char curve[64] = {};
  // The group name is turned back into an object by OBJ_txt2obj. Its DER encoding is the
  // namedCurve form that CKA_EC_PARAMS takes.
  if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, curve, sizeof curve, nullptr) != 1) return {};
  ASN1_OBJECT* oid = OBJ_txt2obj(curve, 0);
  unsigned char* der = nullptr;
  const int length = i2d_ASN1_OBJECT(oid, &der);
  std::vector<unsigned char> bytes(der, der + (length > 0 ? length : 0));
  OPENSSL_free(der);
  ASN1_OBJECT_free(oid);
  return bytes;
}

// The public point as CKA_EC_POINT holds it: a DER OCTET STRING.
std::vector<unsigned char> curvePoint(EVP_PKEY* key) {
  unsigned char point[256];
  std::size_t length = 0;
  if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &length) != 1) return {};
  // Tag 0x04 with a one-byte length covers points up to 127 bytes; a 65-byte P-256 point gets 04
  // 41 in front.
  std::vector<unsigned char> der = {0x04, static_cast<unsigned char>(length)};
  der.insert(der.end(), point, point + length);
  return der;
}

}  // namespace

bool SoftHsmToken::putKeyAskingAtEverySignature(EVP_PKEY* key, const std::string& id) {
  std::string ckaId;
  // The certificate path uses the same conversion, so the key and the certificate share a CKA_ID.
  fromHex(id, ckaId);
  const bool rsa = EVP_PKEY_is_a(key, "RSA") == 1;
  const char* const rsaNames[] = {"n", "e", "d", "rsa-factor1", "rsa-factor2", "rsa-exponent1", "rsa-exponent2",
                                  "rsa-coefficient1"};
  const CK_ATTRIBUTE_TYPE rsaTypes[] = {CKA_MODULUS,   CKA_PUBLIC_EXPONENT, CKA_PRIVATE_EXPONENT, CKA_PRIME_1,
                                        CKA_PRIME_2,   CKA_EXPONENT_1,      CKA_EXPONENT_2,       CKA_COEFFICIENT};
  std::vector<std::vector<unsigned char>> values;
  std::vector<CK_ATTRIBUTE_TYPE> types;
  if (rsa) {
    // The eight names and types are paired by index: modulus, public exponent, private exponent,
    // both primes, both exponents and the coefficient.
    for (std::size_t i = 0; i < 8; ++i) {
      values.push_back(bigNumberParameter(key, rsaNames[i]));
      types.push_back(rsaTypes[i]);
    }
  } else {
    // An EC private key needs only the curve and the private scalar.
    values = {curveParameters(key), bigNumberParameter(key, OSSL_PKEY_PARAM_PRIV_KEY)};
    types = {CKA_EC_PARAMS, CKA_VALUE};
  }
  CK_OBJECT_CLASS privateKey = CKO_PRIVATE_KEY;
  CK_OBJECT_CLASS publicKey = CKO_PUBLIC_KEY;
  CK_KEY_TYPE keyType = rsa ? CKK_RSA : CKK_EC;
  CK_BBOOL yes = CK_TRUE;
  // CKA_ALWAYS_AUTHENTICATE makes the token require a fresh user authentication for each signing
  // operation with this key.
  std::vector<CK_ATTRIBUTE> privateAttributes = {{CKA_CLASS, &privateKey, sizeof privateKey},
                                                 {CKA_KEY_TYPE, &keyType, sizeof keyType},
                                                 {CKA_TOKEN, &yes, sizeof yes},
                                                 {CKA_PRIVATE, &yes, sizeof yes},
                                                 {CKA_SIGN, &yes, sizeof yes},
                                                 {CKA_ALWAYS_AUTHENTICATE, &yes, sizeof yes},
                                                 {CKA_ID, ckaId.data(), ckaId.size()}};
  for (std::size_t i = 0; i < values.size(); ++i) {
    privateAttributes.push_back({types[i], values[i].data(), static_cast<CK_ULONG>(values[i].size())});
  }
  // Its public half, which shows the pair is there before anyone logs in.
  std::vector<unsigned char> point = rsa ? std::vector<unsigned char>() : curvePoint(key);
  // Built from values[0] (the modulus or the curve), then values[1] (the exponent) or the point.
  // These buffers must stay alive until withSession has created the objects.
  std::vector<CK_ATTRIBUTE> publicAttributes = {{CKA_CLASS, &publicKey, sizeof publicKey},
                                                {CKA_KEY_TYPE, &keyType, sizeof keyType},
                                                {CKA_TOKEN, &yes, sizeof yes},
                                                {CKA_ID, ckaId.data(), ckaId.size()},
                                                {types[0], values[0].data(), static_cast<CK_ULONG>(values[0].size())}};
  if (rsa) {
    publicAttributes.push_back({types[1], values[1].data(), static_cast<CK_ULONG>(values[1].size())});
  } else {
    publicAttributes.push_back({CKA_EC_POINT, point.data(), static_cast<CK_ULONG>(point.size())});
  }
  const bool created = withSession([&](CK_FUNCTION_LIST* module, CK_SESSION_HANDLE session) {
    CK_OBJECT_HANDLE object = 0;
    return module->C_CreateObject(session, privateAttributes.data(), static_cast<CK_ULONG>(privateAttributes.size()),
                                  &object) == CKR_OK &&
           module->C_CreateObject(session, publicAttributes.data(), static_cast<CK_ULONG>(publicAttributes.size()),
                                  &object) == CKR_OK;
  });
  // The private parameters are wiped once the objects exist, whether or not creation succeeded.
  for (auto& value : values) OPENSSL_cleanse(value.data(), value.size());
  return created;
}

// Creates the certificate object directly through the token's PKCS #11 interface, as a
// card's personalisation tool would.
bool SoftHsmToken::putCertificate(std::vector<unsigned char> der, std::vector<unsigned char> subject,
                                  const std::string& id) const {
  std::string ckaId;
  fromHex(id, ckaId);
  std::string objectLabel = "certificate-" + id;
  return withSession([&](CK_FUNCTION_LIST* module, CK_SESSION_HANDLE session) {
    CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
    CK_CERTIFICATE_TYPE x509 = CKC_X_509;
    CK_BBOOL onToken = CK_TRUE;
    CK_ATTRIBUTE attributes[] = {{CKA_CLASS, &certificateClass, sizeof certificateClass},
                                 {CKA_CERTIFICATE_TYPE, &x509, sizeof x509},
                                 {CKA_TOKEN, &onToken, sizeof onToken},
                                 {CKA_ID, ckaId.data(), ckaId.size()},
                                 {CKA_LABEL, objectLabel.data(), objectLabel.size()},
                                 {CKA_SUBJECT, subject.data(), subject.size()},
                                 {CKA_VALUE, der.data(), der.size()}};
    CK_OBJECT_HANDLE object = 0;
    // 7 matches the number of entries in attributes; the label "certificate-" plus the id names
    // the object.
    return module->C_CreateObject(session, attributes, 7, &object) == CKR_OK;
  });
}
