#include "softhsm_token.h"

// The platform's declarations first: pkcs11.h defines TRUE and FALSE as macros.
#include "platform/linux/token_modules.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "page_actions.h"

bool SoftHsmToken::run(const std::string& command) const {
  return std::system((command + " >>" + (root / "softhsm.log").string() + " 2>&1").c_str()) == 0;
}

bool SoftHsmToken::create(const std::filesystem::path& directory, const std::string& tokenLabel) {
  root = directory;
  label = tokenLabel;
  std::filesystem::create_directories(root / "tokens");
  std::ofstream(root / "softhsm2.conf") << "directories.tokendir = " << (root / "tokens").string()
                                        << "\nobjectstore.backend = file\nlog.level = ERROR\n";
  setenv("SOFTHSM2_CONF", (root / "softhsm2.conf").c_str(), 1);
  return run("softhsm2-util --init-token --free --label " + label + " --so-pin 12345678 --pin " + kUserPin);
}

bool SoftHsmToken::put(X509* certificate, EVP_PKEY* key, const std::string& id) {
  if (key != nullptr) {
    const std::filesystem::path keyFile = root / ("key-" + id + ".pem");
    writeFile(keyFile, privateKeyPem(key));
    if (!run("softhsm2-util --import " + keyFile.string() + " --token " + label + " --label key-" + id + " --id " + id +
             " --pin " + kUserPin)) {
      return false;
    }
  }
  unsigned char* subject = nullptr;
  const int subjectLength = i2d_X509_NAME(X509_get_subject_name(certificate), &subject);
  std::vector<unsigned char> subjectDer(subject, subject + (subjectLength > 0 ? subjectLength : 0));
  OPENSSL_free(subject);
  return putCertificate(derOf(certificate), subjectDer, id);
}

bool slotOfToken(CK_FUNCTION_LIST* module, const std::string& label, CK_SLOT_ID& slot) {
  CK_SLOT_ID slots[16];
  CK_ULONG count = 16;
  if (module->C_GetSlotList(CK_TRUE, slots, &count) != CKR_OK) return false;
  for (CK_ULONG i = 0; i < count; ++i) {
    CK_TOKEN_INFO info{};
    if (module->C_GetTokenInfo(slots[i], &info) != CKR_OK) continue;
    std::string tokenLabel(reinterpret_cast<const char*>(info.label), sizeof info.label);
    tokenLabel.erase(tokenLabel.find_last_not_of(' ') + 1);
    if (tokenLabel == label) {
      slot = slots[i];
      return true;
    }
  }
  return false;
}


// Creates the certificate object directly through the token's PKCS #11 interface, as a
// card's personalisation tool would.
bool SoftHsmToken::putCertificate(std::vector<unsigned char> der, std::vector<unsigned char> subject,
                                  const std::string& id) const {
  CK_FUNCTION_LIST* module = p11_kit_module_load(SoftHsmToken::kModule, 0);
  if (module == nullptr || p11_kit_module_initialize(module) != CKR_OK) return false;
  bool created = false;
  CK_SLOT_ID slot = 0;
  CK_SESSION_HANDLE session = 0;
  if (slotOfToken(module, label, slot) &&
      module->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session) == CKR_OK) {
    if (module->C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(kUserPin)),
                        std::strlen(kUserPin)) == CKR_OK) {
      std::string ckaId;
      fromHex(id, ckaId);
      std::string objectLabel = "certificate-" + id;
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
      created = module->C_CreateObject(session, attributes, 7, &object) == CKR_OK;
      module->C_Logout(session);
    }
    module->C_CloseSession(session);
  }
  p11_kit_module_finalize(module);
  p11_kit_module_release(module);
  return created;
}
