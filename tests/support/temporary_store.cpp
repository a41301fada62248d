/*
 * A gtest fixture that makes a fresh temporary directory for each test, points the store variable
 * at its MY subdirectory and installs the scripted prompt for the whole process. TearDown undoes
 * these steps and deletes the directory.
 */
#include "temporary_store.h"

#include <cstdlib>

#include "certs/crypto_context.h"
#include "platform/linux/store_cache.h"

void TemporaryStore::SetUp() {
  char pattern[] = "/tmp/ovrel-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root = pattern;
  store = root / "MY";
  setenv("OVREL_SIGN_STORE", store.c_str(), 1);
  // The authority is self-signed: it has no issuer, and its subject and issuer keys are the same
  // shared key, index 1.
  authority = makeCertificate({{{"C", "PL"}, {"O", "Test CA Org"}, {"CN", "Test CA"}}, {0x7F}}, sharedRsaKey(2048, 1),
                              nullptr, sharedRsaKey(2048, 1));
  CryptoContext::process().keyPrompt = &prompt;
}

void TemporaryStore::TearDown() {
  CryptoContext::process().keyPrompt = nullptr;
  CryptoContext::process().certificates.clear();
  unsetenv("OVREL_SIGN_STORE");
  StoreCache::process().release();  // as the process's end would: token modules see the next test's settings
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

void TemporaryStore::addCertificate(const std::string& name, X509* certificate) {
  writeFile(store / (name + ".crt"), pemOf(certificate));
}

void TemporaryStore::addKey(const std::string& name, EVP_PKEY* key, const char* password) {
  writeFile(store / (name + ".key"), privateKeyPem(key, password));
}

X509Ptr TemporaryStore::signerCertificate(const DistinguishedName& subject, std::vector<uint8_t> serial) {
  // The subject key is the shared 2048-bit key with index 0; the authority's key, index 1, signs.
  return makeCertificate({subject, std::move(serial)}, sharedRsaKey(2048), authority.get(), sharedRsaKey(2048, 1));
}
