// The store between two openings in one process: what it keeps must never hide a change.
#include <gtest/gtest.h>

#include "certs/crypto_context.h"
#include "certs/sign_with_certificate.h"
#include "platform/linux/store_cache.h"
#include "temporary_store.h"

namespace {

// The thirteen bytes that every signature in this file is made over.
const std::vector<unsigned char> kData = {'<', 'S', 'i', 'g', 'n', 'e', 'd', 'I', 'n', 'f', 'o', '/', '>'};

// Each test runs on the process-wide CryptoContext, so every listing or signature after the first
// goes through whatever the process kept from earlier openings of the store.
class StoreBetweenOpenings : public TemporaryStore {
 protected:
  // Lists the store again through the shared context and returns the subjects in the context's
  // order. A nonzero listing result fails the test but still returns what was collected.
  std::vector<std::string> listedSubjects() {
    EXPECT_EQ(context.listCertificates(), 0);
    std::vector<std::string> subjects;
    for (const CertificateEntry& entry : context.certificates) subjects.push_back(entry.subjectName);
    return subjects;
  }

  // Signs kData with the key found for the certificate's PEM text and leaves the bytes in
  // signature. Returns the call's code, which is 0 on success.
  int sign(X509* certificate) {
    return signWithCertificate(context, pemOf(certificate).c_str(), kData.data(), kData.size(), signature);
  }

  // The same context for the whole process: the tests rely on it not being rebuilt between calls.
  CryptoContext& context = CryptoContext::process();
  std::vector<unsigned char> signature;
};

TEST_F(StoreBetweenOpenings, FilesRewrittenInPlaceAddedOrRemovedAreSeen) {
  addCertificate("0001-a", signerCertificate({{"CN", "Anna"}}).get());
  ASSERT_EQ(listedSubjects(), std::vector<std::string>{"Anna"});
  // Same name, same length: only the file's times tell the versions apart.
  addCertificate("0001-a", signerCertificate({{"CN", "Olga"}}).get());
  addCertificate("0002-b", signerCertificate({{"CN", "Beata"}}).get());
  EXPECT_EQ(listedSubjects(), (std::vector<std::string>{"Olga", "Beata"}));
  // A removed file must drop its entry at the next listing, not leave a kept copy behind.
  std::filesystem::remove(store / "0001-a.crt");
  EXPECT_EQ(listedSubjects(), std::vector<std::string>{"Beata"});
}

TEST_F(StoreBetweenOpenings, AKeyReplacedUnderItsNameSignsWithTheNewKey) {
  const X509Ptr first = signerCertificate({{"CN", "Signer"}});
  addCertificate("0001-signer", first.get());
  addKey("0001-signer", sharedRsaKey(2048));
  // This first signature makes the process hold the first key and certificate.
  ASSERT_EQ(sign(first.get()), 0);

  // Same subject and same authority, but serial 0x02 and the key with index 1, so nothing but the
  // file contents marks the renewal.
  const X509Ptr renewed = makeCertificate({{{"CN", "Signer"}}, {0x02}}, sharedRsaKey(2048, 1), authority.get(),
                                          sharedRsaKey(2048, 1));
  addCertificate("0001-signer", renewed.get());
  addKey("0001-signer", sharedRsaKey(2048, 1));
  ASSERT_EQ(sign(renewed.get()), 0);
  EXPECT_TRUE(verifiesWithSha1(renewed.get(), kData, signature));
  // The first certificate no longer matches the key under its name, so signing with it fails.
  EXPECT_NE(sign(first.get()), 0);
}

TEST_F(StoreBetweenOpenings, AnEncryptedKeyIsAskedForAtEverySignature) {
  const X509Ptr signer = signerCertificate({{"CN", "Signer"}});
  addCertificate("0001-signer", signer.get());
  addKey("0001-signer", sharedRsaKey(2048), "haslo");
  // One answer per signature: if the decrypted key were kept, the second signature would not ask
  // and only one request would be counted.
  prompt.answers = {"haslo", "haslo"};
  ASSERT_EQ(sign(signer.get()), 0);
  ASSERT_EQ(sign(signer.get()), 0);
  EXPECT_EQ(prompt.requests.size(), 2u);
}

TEST(TokenModulesOfTheProcess, LoadedOnceAndAgainOnlyAfterAFailureOrARelease) {
  StoreCache& cache = StoreCache::process();
  // A null result means no token modules could be loaded, and the test is skipped.
  const std::shared_ptr<TokenModules> first = cache.tokenModules();
  if (!first) GTEST_SKIP() << "p11-kit gives no modules here";
  // While nothing has failed, the cache hands back the very same set.
  EXPECT_EQ(cache.tokenModules(), first);
  // A set marked failed is replaced on the next call by a freshly loaded one.
  first->markFailed();
  const std::shared_ptr<TokenModules> reloaded = cache.tokenModules();
  EXPECT_NE(reloaded, first);
  EXPECT_EQ(cache.tokenModules(), reloaded);
  // Release drops the kept set, so the next call loads a new one. The second release leaves the
  // process without the set this test loaded.
  cache.release();
  EXPECT_NE(cache.tokenModules(), reloaded);
  cache.release();
}

}  // namespace
