// Finding a certificate's key in the store and signing with it, through every result code.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "certs/sign_with_certificate.h"
#include "platform/cryptoapi_handles.h"
#include "result_codes.h"
#include "temporary_store.h"

namespace {

// The signed bytes spell the text of an empty SignedInfo element.
const std::vector<unsigned char> kData = {'<', 'S', 'i', 'g', 'n', 'e', 'd', 'I', 'n', 'f', 'o', '/', '>'};

class SignWithCertificate : public TemporaryStore {
 public:
  void SetUp() override {
    TemporaryStore::SetUp();
    // Only the certificate is made here; each test chooses what goes into the store and under
    // which file name.
    signer = signerCertificate({{"C", "PL"}, {"CN", "Signer"}});
  }

  int sign(const std::string& certificateText) {
    const int code = signWithCertificate(context, certificateText.c_str(), kData.data(), kData.size(), signature);
    // keyProvider must be 0 after every call, success or failure, so signWithCertificate releases
    // the key it acquired. A failure must also leave the signature empty.
    EXPECT_EQ(context.keyProvider, 0u);
    if (code != 0) {
      EXPECT_TRUE(signature.empty());
    }
    return code;
  }

  CryptoContext& context = CryptoContext::process();
  X509Ptr signer;
  std::vector<unsigned char> signature;
};

TEST_F(SignWithCertificate, PlainKeySignsSha1MostSignificantByteFirst) {
  addCertificate("0001-signer", signer.get());
  addKey("0001-signer", sharedRsaKey(2048));
  ASSERT_EQ(sign(pemOf(signer.get())), 0);
  // A 2048-bit key gives a 256-byte signature. A plain key needs no password, but one use consent
  // is asked for, labelled with the certificate's CN.
  EXPECT_EQ(signature.size(), 256u);
  EXPECT_TRUE(verifiesWithSha1(signer.get(), kData, signature));
  EXPECT_TRUE(prompt.requests.empty());
  EXPECT_EQ(prompt.useAskedFor, std::vector<std::string>{"Signer"});
}

TEST_F(SignWithCertificate, KeyFoundByItsPublicKeyUnderAnyName) {
  addCertificate("0001-signer", signer.get());
  // The key files are named differently from the certificate, and an unrelated key comes first in
  // order. Signing still works, so the key is matched by its public key and the unrelated one is
  // passed over.
  addKey("0009-unrelated", sharedRsaKey(2048, 1));
  addKey("0010-mine", sharedRsaKey(2048));
  ASSERT_EQ(sign(pemOf(signer.get())), 0);
  EXPECT_TRUE(verifiesWithSha1(signer.get(), kData, signature));
}

// Key usages that allow signatures, and none at all (unrestricted).
TEST_F(SignWithCertificate, CertificatesWhoseKeyUsageAllowsSignaturesSign) {
  for (const char* usage : {"", "digitalSignature", "nonRepudiation", "digitalSignature,keyEncipherment"}) {
    X509Ptr certificate =
        makeCertificate({{{"CN", "Podpis"}}, {0x03}, 0, usage}, sharedRsaKey(2048), authority.get(), sharedRsaKey(2048, 1));
    addCertificate("0003-signing", certificate.get());
    addKey("0003-signing", sharedRsaKey(2048));
    EXPECT_EQ(sign(pemOf(certificate.get())), 0) << usage;
    // The store is wiped and recreated after each round, so every round finds only its own
    // certificate and key under the reused file name.
    std::filesystem::remove_all(store);
    std::filesystem::create_directories(store);
  }
}

TEST_F(SignWithCertificate, Rsa3072) {
  X509Ptr large = makeCertificate({{{"CN", "Large"}}}, sharedRsaKey(3072), authority.get(), sharedRsaKey(2048, 1));
  addCertificate("0001-large", large.get());
  addKey("0001-large", sharedRsaKey(3072));
  ASSERT_EQ(sign(pemOf(large.get())), 0);
  // A 3072-bit key gives a 384-byte signature.
  EXPECT_EQ(signature.size(), 384u);
  EXPECT_TRUE(verifiesWithSha1(large.get(), kData, signature));
}

TEST_F(SignWithCertificate, EncryptedKeyAsksAtSigningAndAgainAfterAWrongPassword) {
  addCertificate("0001-signer", signer.get());
  addKey("0001-signer", sharedRsaKey(2048), "correct horse");
  prompt.answers = {"wrong", "correct horse"};
  ASSERT_EQ(sign(pemOf(signer.get())), 0);
  EXPECT_TRUE(verifiesWithSha1(signer.get(), kData, signature));
  ASSERT_EQ(prompt.requests.size(), 2u);
  EXPECT_EQ(prompt.requests[0].keyLabel, "Signer");
  EXPECT_FALSE(prompt.requests[0].retry);
  // The second request is marked as a retry after the wrong first answer.
  EXPECT_TRUE(prompt.requests[1].retry);
  EXPECT_EQ(prompt.requests[1].triesLeft, -1);  // counted tries are a card's, not a file's
  EXPECT_TRUE(prompt.useAskedFor.empty()) << "the password typed was the consent";
}

TEST_F(SignWithCertificate, CertificateTextWithLeadingAnswerAndTrailingData) {
  addCertificate("0001-signer", signer.get());
  addKey("0001-signer", sharedRsaKey(2048));
  std::string text = pemOf(signer.get());
  // Extra Base64 data before the end line decodes past the certificate and still matches it.
  text.insert(text.find("-----END"), "QUFBQUFB\n");
  // The leading "0|" in front of the PEM text is accepted and signing still succeeds.
  ASSERT_EQ(sign("0|" + text), 0);
}

struct FailureCase {
  const char* name;
  std::function<std::string(SignWithCertificate&)> arrange;  // returns the certificate text
  int code;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SignWithCertificateFailure : public SignWithCertificate, public ::testing::WithParamInterface<FailureCase> {};

// Stores the signer with its key encrypted under "secret". The prompt answers are set by the
// caller before this runs.
std::string storedWithEncryptedKey(SignWithCertificate& t) {
    t.addCertificate("0001-signer", t.signer.get());
  t.addKey("0001-signer", sharedRsaKey(2048), "secret");
  return pemOf(t.signer.get());
}

// The codes shown: 21 for text without a usable header, 12 for an unreadable store, 13 for a
// certificate not in the store, 20 when no stored key pairs with the certificate, even under its
// own file name, 22 for a key usage without signatures, 18 for a declined or cancelled prompt, and
// 17 for three wrong passwords or no prompt at all.
const FailureCase kFailures[] = {
    {"NoHeader", [](SignWithCertificate&) { return std::string("MIIB\n-----END CERTIFICATE-----\n"); }, 21},
    {"TooShort", [](SignWithCertificate&) { return std::string("-----BEGIN"); }, 21},
    {"StoreUnreadable",
     [](SignWithCertificate& t) {
              writeFile(t.store, std::string("a file where the store should be"));
       return pemOf(t.signer.get());
     },
     12},
    {"NotInStore", [](SignWithCertificate& t) { return pemOf(t.signer.get()); },
     13},
    {"NoKey",
     [](SignWithCertificate& t) {
              t.addCertificate("0001-signer", t.signer.get());
       t.addKey("0002-other", sharedRsaKey(2048, 1));
       return pemOf(t.signer.get());
     },
     20},
    {"PairedKeyOfAnotherCertificate",
     [](SignWithCertificate& t) {
              t.addCertificate("0001-signer", t.signer.get());
       t.addKey("0001-signer", sharedRsaKey(2048, 1));
       return pemOf(t.signer.get());
     },
     20},
    {"KeyUsageNamesNoSignatures",
     [](SignWithCertificate& t) {
       X509Ptr encrypting = makeCertificate({{{"CN", "Tylko szyfrowanie"}}, {0x02}, 0, "keyEncipherment"},
                                            sharedRsaKey(2048), t.authority.get(), sharedRsaKey(2048, 1));
       t.addCertificate("0002-encrypting", encrypting.get());
       t.addKey("0002-encrypting", sharedRsaKey(2048), "secret");
       // An answer is available, yet the check below expects no request at all, which shows that
       // the key usage is refused before any password is asked for.
       t.prompt.answers = {"secret"};
       return pemOf(encrypting.get());
     },
     22},
    {"PlainKeyUseDeclined",
     [](SignWithCertificate& t) {
       t.prompt.allowsUse = false;
       t.addCertificate("0001-signer", t.signer.get());
       t.addKey("0001-signer", sharedRsaKey(2048));
       return pemOf(t.signer.get());
     },
     18},
    {"PromptCancelled",
     [](SignWithCertificate& t) {
       t.prompt.answers = {nullptr};
       return storedWithEncryptedKey(t);
     },
     18},
    {"CancelledAfterAWrongPassword",
     [](SignWithCertificate& t) {
       t.prompt.answers = {"wrong", nullptr};
       return storedWithEncryptedKey(t);
     },
     18},
    {"ThreeWrongPasswords",
     [](SignWithCertificate& t) {
       // The fourth answer is correct but must never be used: the attempts stop after three wrong
       // ones.
       t.prompt.answers = {"a", "b", "c", "secret"};
       return storedWithEncryptedKey(t);
     },
     17},
    {"NobodyToAsk",
     [](SignWithCertificate& t) {
       // This clears the prompt on the process-wide context, so the encrypted key has nobody to
       // ask.
       CryptoContext::process().keyPrompt = nullptr;
       return storedWithEncryptedKey(t);
     },
     17},
};

TEST_P(SignWithCertificateFailure, ReleasesEverythingAndReportsItsCode) {
  const std::string certificateText = GetParam().arrange(*this);
  EXPECT_EQ(sign(certificateText), GetParam().code);
  if (GetParam().code == kCertificateMayNotSign) {
    EXPECT_TRUE(prompt.requests.empty()) << "asked for the key of a certificate that may not sign";
  }
  // Code 17 with answers queued means three requests were made. NobodyToAsk queues none and is
  // left out of this check.
  if (GetParam().code == 17 && !prompt.answers.empty()) {
    EXPECT_EQ(prompt.requests.size(), 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SignWithCertificateFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// hashAndSign's own guards, with a key acquired directly.
class HashAndSign : public SignWithCertificate {
 protected:
  // The key is acquired directly rather than through signWithCertificate, so each guard of
  // hashAndSign can be reached on its own.
  void SetUp() override {
    SignWithCertificate::SetUp();
    addCertificate("0001-signer", signer.get());
    addKey("0001-signer", sharedRsaKey(2048));
    userStore = openUserStore();
    certificate = CertEnumCertificatesInStore(userStore.get(), nullptr);
    ASSERT_NE(certificate, nullptr);
  }
  void TearDown() override {
    // The context is process-wide, so TearDown releases the key and restores keySpec and SHA-1 for
    // the tests that follow.
    if (context.keyProvider != 0) CryptReleaseContext(context.keyProvider, 0);
    context.keyProvider = 0;
    context.keySpec = 0;
    context.hashAlgorithm = CALG_SHA1;
    SignWithCertificate::TearDown();
  }
  void acquire() {
    ASSERT_TRUE(CryptAcquireCertificatePrivateKey(certificate, 0, nullptr, &context.keyProvider, &context.keySpec,
                                                  nullptr));
  }
  CertStorePtr userStore;
  PCCERT_CONTEXT certificate = nullptr;
};

TEST_F(HashAndSign, GuardsOfEachStep) {
  // Each failing step is set up alone and undone before the next: no key gives 19, an unoffered
  // hash 14, a length over 32 bits 15, and a key-exchange key 16. Only then does the restored
  // context sign with code 0.
  EXPECT_EQ(hashAndSign(context, kData.data(), kData.size(), signature), 19);
  acquire();
  context.hashAlgorithm = 0x8003;  // MD5: not offered
  EXPECT_EQ(hashAndSign(context, kData.data(), kData.size(), signature), 14);
  context.hashAlgorithm = CALG_SHA1;
  // Only the length is looked at: more than the platform's 32-bit count can carry.
  EXPECT_EQ(hashAndSign(context, kData.data(), std::size_t{1} << 32, signature), 15);
  context.keySpec = AT_KEYEXCHANGE;
  EXPECT_EQ(hashAndSign(context, kData.data(), kData.size(), signature), 16);
  context.keySpec = AT_SIGNATURE;
  ASSERT_EQ(hashAndSign(context, kData.data(), kData.size(), signature), 0);
  EXPECT_TRUE(verifiesWithSha1(signer.get(), kData, signature));
}

TEST(ReverseBytes, InPlace) {
  std::vector<unsigned char> odd = {1, 2, 3, 4, 5};
  // With an odd length the middle byte stays where it is and the others swap around it.
  reverseBytes(odd.data(), odd.size());
  EXPECT_EQ(odd, (std::vector<unsigned char>{5, 4, 3, 2, 1}));
  std::vector<unsigned char> one = {9};
  reverseBytes(one.data(), one.size());
  EXPECT_EQ(one, std::vector<unsigned char>{9});
  // A null pointer with zero length is passed to show that it is accepted.
  reverseBytes(nullptr, 0);
}

}  // namespace
