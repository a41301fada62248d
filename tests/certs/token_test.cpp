// Certificates and keys on a token: listed beside the file store, signing after the PIN.
#include <gtest/gtest.h>

#include "certs/sign_with_certificate.h"
#include "encoding/base64_codec.h"
#include "platform/hash_algorithms.h"
#include "platform/linux/token_key_source.h"
#include "softhsm_token.h"
#include "stand_in_card.h"
#include "temporary_store.h"

namespace {

const std::vector<unsigned char> kData = {'<', 'S', 'i', 'g', 'n', 'e', 'd', 'I', 'n', 'f', 'o', '/', '>'};

class TokenCertificates : public TemporaryStore {
 public:
  void SetUp() override {
    TemporaryStore::SetUp();
    ASSERT_TRUE(token.create(root, "ovrel-test")) << "softhsm2-util missing? run scripts/setup";
    onToken = signerCertificate({{"C", "PL"}, {"CN", "Karta Kowalskiego"}}, {0x0C});
    ASSERT_TRUE(token.put(onToken.get(), sharedRsaKey(2048), "01"));
  }
  void TearDown() override {
    unsetenv("SOFTHSM2_CONF");
    TemporaryStore::TearDown();
  }

  int sign(X509* certificate) {
    const std::string text = pemOf(certificate);
    const int code = signWithCertificate(CryptoContext::process(), text.c_str(), kData.data(), kData.size(), signature);
    EXPECT_EQ(CryptoContext::process().keyProvider, 0u);
    return code;
  }

  // The key of `certificate`, on the token under CKA_ID `id`, as `card` shows it; null when not found.
  static std::unique_ptr<TokenKeySource> keyOnCard(StandInCard& card, X509* certificate, BYTE id,
                                                   const std::string& label) {
    TokenCertificate onCard{derOf(certificate), card.functions(), 0, {id}, "ovrel-test"};
    if (!card.slotOf("ovrel-test", onCard.slot)) return nullptr;
    return TokenKeySource::find(nullptr, onCard, label, 256);
  }

  // `key`'s signature of a SHA-256 digest, asking through the test's prompt.
  DWORD signDigest(TokenKeySource& key, std::vector<BYTE>& into) {
    const HashAlgorithm& sha256 = *hashAlgorithm(CALG_SHA_256);
    const std::vector<unsigned char> digest(sha256.digestLength, 0x5A);
    return key.signDigest(sha256, digest.data(), digest.size(), &prompt, into);
  }

  SoftHsmToken token;
  X509Ptr onToken;
  std::vector<unsigned char> signature;
};

TEST_F(TokenCertificates, ListedAfterTheFileStore) {
  addCertificate("0001-file", signerCertificate({{"CN", "Z pliku"}}).get());
  CryptoContext& context = CryptoContext::process();
  ASSERT_EQ(context.listCertificates(), 0);
  ASSERT_EQ(context.certificates.size(), 2u);
  EXPECT_EQ(context.certificates[0].subjectName, "Z pliku");
  EXPECT_EQ(context.certificates[1].subjectName, "Karta Kowalskiego");
  EXPECT_EQ(context.certificates[1].issuerName, "Test CA");
  EXPECT_EQ(context.certificates[1].serialText, "0C");
  EXPECT_EQ(context.certificates[1].certificateText, base64EncodeToString(derOf(onToken.get()).data(),
                                                                          derOf(onToken.get()).size(), PEM_CERTIFICATE));
}

// A card that pairs a certificate with another key: the signature would verify for nobody.
TEST_F(TokenCertificates, ACertificatePairedWithAnotherKeySignsNothing) {
  X509Ptr mismatched = signerCertificate({{"CN", "Karta z cudzym kluczem"}}, {0x0D});
  ASSERT_TRUE(token.put(mismatched.get(), sharedRsaKey(2048, 1), "02"));
  prompt.answers = {SoftHsmToken::kUserPin};
  EXPECT_EQ(sign(mismatched.get()), 17);
  EXPECT_TRUE(signature.empty());
}

TEST_F(TokenCertificates, SignsAfterThePinAndAsksAgainAfterAWrongOne) {
  prompt.answers = {"0000", SoftHsmToken::kUserPin};
  ASSERT_EQ(sign(onToken.get()), 0);
  EXPECT_TRUE(verifiesWithSha1(onToken.get(), kData, signature));
  ASSERT_EQ(prompt.requests.size(), 2u);
  EXPECT_TRUE(prompt.requests[0].isPin);
  EXPECT_EQ(prompt.requests[0].keyLabel, "Karta Kowalskiego (ovrel-test)");
  EXPECT_TRUE(prompt.requests[1].retry);
}

TEST_F(TokenCertificates, TokenKeysSignSha2WithRsaAndEcdsa) {
  X509Ptr ecOnToken = makeCertificate({{{"CN", "Karta EC"}}, {0x0E}}, sharedEcKey("P-256"), authority.get(),
                                      sharedRsaKey(2048, 1));
  ASSERT_TRUE(token.put(ecOnToken.get(), sharedEcKey("P-256"), "03"));
  struct Case {
    X509* certificate;
    SignatureAlgorithm algorithm;
    const char* digest;
    int code;
  };
  for (const Case& c : {Case{onToken.get(), {KeyKind::Rsa, CALG_SHA_256}, "SHA256", 0},
                        Case{onToken.get(), {KeyKind::Rsa, CALG_SHA_512}, "SHA512", 0},
                        Case{ecOnToken.get(), {KeyKind::Ec, CALG_SHA_256}, "SHA256", 0},
                        Case{ecOnToken.get(), {KeyKind::Ec, CALG_SHA_384}, "SHA384", 0},
                        Case{ecOnToken.get(), {KeyKind::Rsa, CALG_SHA_256}, "SHA256", 20},
                        Case{onToken.get(), {KeyKind::Ec, CALG_SHA_256}, "SHA256", 20}}) {
    prompt.answers = {SoftHsmToken::kUserPin};
    prompt.requests.clear();
    const std::string text = pemOf(c.certificate);
    ASSERT_EQ(signWithCertificate(CryptoContext::process(), text.c_str(), kData.data(), kData.size(), c.algorithm,
                                  signature),
              c.code)
        << c.digest;
    EXPECT_EQ(CryptoContext::process().keyProvider, 0u);
    if (c.code == 0) {
      EXPECT_TRUE(verifiesSignature(c.certificate, c.digest, kData, signature)) << c.digest;
    } else {
      EXPECT_TRUE(signature.empty());
      EXPECT_TRUE(prompt.requests.empty());  // a key of the other kind is never unlocked
    }
  }
}

TEST_F(TokenCertificates, CancelAtThePinPromptIs18) {
  prompt.answers = {nullptr};
  EXPECT_EQ(sign(onToken.get()), 18);
  EXPECT_TRUE(signature.empty());
}

TEST_F(TokenCertificates, NobodyToAskForThePinIs17) {
  CryptoContext::process().keyPrompt = nullptr;
  EXPECT_EQ(sign(onToken.get()), 17);
}

TEST_F(TokenCertificates, CertificateWithoutAKeyObjectIs20) {
  X509Ptr keyless = signerCertificate({{"CN", "Bez klucza"}}, {0x0D});
  ASSERT_TRUE(token.put(keyless.get(), nullptr, "02"));
  EXPECT_EQ(sign(keyless.get()), 20);
  EXPECT_TRUE(prompt.requests.empty());
}

// Qualified signature keys ask for the PIN at every signature (CKA_ALWAYS_AUTHENTICATE, which
// SoftHSM enforces): the PIN the user typed for this signature serves its own login too, with
// RSA and with ECDSA; a wrong PIN is asked again; Escape signs nothing; the next signature asks
// again.
TEST_F(TokenCertificates, KeysThatAskAtEverySignatureSignWithThePinTypedForIt) {
  X509Ptr qualified = signerCertificate({{"CN", "Karta kwalifikowana"}}, {0x0F});
  ASSERT_TRUE(token.put(qualified.get(), nullptr, "04"));
  ASSERT_TRUE(token.putKeyAskingAtEverySignature(sharedRsaKey(2048), "04"));
  X509Ptr ecOnToken = makeCertificate({{{"CN", "Karta EC"}}, {0x0E}}, sharedEcKey("P-256"), authority.get(),
                                      sharedRsaKey(2048, 1));
  ASSERT_TRUE(token.put(ecOnToken.get(), nullptr, "03"));
  ASSERT_TRUE(token.putKeyAskingAtEverySignature(sharedEcKey("P-256"), "03"));
  struct Case {
    const char* name;
    X509* certificate;
    SignatureAlgorithm algorithm;
    std::vector<const char*> answers;
    int code;
    std::size_t prompts;
  };
  const Case cases[] = {
      {"Rsa", qualified.get(), {KeyKind::Rsa, CALG_SHA_256}, {SoftHsmToken::kUserPin}, 0, 1},
      {"RsaAgain", qualified.get(), {KeyKind::Rsa, CALG_SHA_256}, {SoftHsmToken::kUserPin}, 0, 1},
      {"Ec", ecOnToken.get(), {KeyKind::Ec, CALG_SHA_256}, {SoftHsmToken::kUserPin}, 0, 1},
      {"WrongPinFirst", qualified.get(), {KeyKind::Rsa, CALG_SHA_256}, {"0000", SoftHsmToken::kUserPin}, 0, 2},
      {"Escape", ecOnToken.get(), {KeyKind::Ec, CALG_SHA_256}, {nullptr}, 18, 1},
  };
  for (const Case& c : cases) {
    prompt.answers = c.answers;
    prompt.requests.clear();
    const std::string text = pemOf(c.certificate);
    EXPECT_EQ(signWithCertificate(CryptoContext::process(), text.c_str(), kData.data(), kData.size(), c.algorithm,
                                  signature),
              c.code)
        << c.name;
    EXPECT_EQ(prompt.requests.size(), c.prompts) << c.name;
    if (c.code == 0) {
      EXPECT_TRUE(verifiesSignature(c.certificate, "SHA256", kData, signature)) << c.name;
    }
  }
}

// A module that ends an operation after a C_Sign that only asks the size: the signature is
// made with one C_Sign, into room sized from the key.
TEST_F(TokenCertificates, OneSignCallServesAModuleThatEndsTheOperationAfterASizeQuery) {
  StandInCard::Kind oneCall;
  oneCall.oneSignCall = true;
  StandInCard card(oneCall);
  ASSERT_TRUE(card.loaded());
  const std::unique_ptr<TokenKeySource> key = keyOnCard(card, onToken.get(), 0x01, "Karta");
  ASSERT_TRUE(key);
  prompt.answers = {SoftHsmToken::kUserPin};
  EXPECT_EQ(signDigest(*key, signature), 0u);
  EXPECT_EQ(signature.size(), 256u);
}

// A card that says few tries of its PIN are left: the prompt says so.
TEST_F(TokenCertificates, APinWithFewTriesLeftIsSaidSo) {
  StandInCard card({false, nullptr, true});
  ASSERT_TRUE(card.loaded());
  const std::unique_ptr<TokenKeySource> key = keyOnCard(card, onToken.get(), 0x01, "Karta");
  ASSERT_TRUE(key);
  prompt.answers = {SoftHsmToken::kUserPin};
  EXPECT_EQ(signDigest(*key, signature), 0u);
  ASSERT_EQ(prompt.requests.size(), 1u);
  EXPECT_TRUE(prompt.requests[0].fewTriesLeft);
}

// What a card says back: a locked PIN is told and asks for nothing; an expired PIN is told
// after the login; a card taken out while it signs answers at once. Each signs nothing.
TEST_F(TokenCertificates, WhatTheCardSaysBackIsToldAndSignsNothing) {
  struct Case {
    const char* name;
    StandInCard::Kind kind;
    std::vector<const char*> answers;
    DWORD result;
    std::vector<KeyNotice> notices;
  };
  StandInCard::Kind locked, expired, removed, gone, sessionLost;
  locked.pinLocked = true;
  expired.pinExpired = true;
  removed.signRefusal = CKR_DEVICE_REMOVED;
  gone.signRefusal = CKR_TOKEN_NOT_PRESENT;
  sessionLost.signRefusal = CKR_SESSION_HANDLE_INVALID;
  const Case cases[] = {
      {"PinLocked", locked, {}, static_cast<DWORD>(SCARD_W_CHV_BLOCKED), {KeyNotice::PinLocked}},
      {"PinExpired", expired, {SoftHsmToken::kUserPin}, static_cast<DWORD>(NTE_FAIL), {KeyNotice::PinExpired}},
      {"RemovedWhileSigning", removed, {SoftHsmToken::kUserPin}, static_cast<DWORD>(NTE_FAIL), {}},
      {"GoneWhileSigning", gone, {SoftHsmToken::kUserPin}, static_cast<DWORD>(NTE_FAIL), {}},
      {"SessionLostWhileSigning", sessionLost, {SoftHsmToken::kUserPin}, static_cast<DWORD>(NTE_FAIL), {}},
  };
  for (const Case& c : cases) {
    StandInCard card(c.kind);
    ASSERT_TRUE(card.loaded());
    const std::unique_ptr<TokenKeySource> key = keyOnCard(card, onToken.get(), 0x01, "Karta");
    ASSERT_TRUE(key);
    prompt.answers = c.answers;
    prompt.requests.clear();
    prompt.notices.clear();
    EXPECT_EQ(signDigest(*key, signature), c.result) << c.name;
    EXPECT_EQ(prompt.notices, c.notices) << c.name;
    EXPECT_EQ(prompt.requests.size(), c.answers.size()) << c.name;
  }
}

// A card with a signature PIN of its own: the first signature finds out (the user's PIN is
// turned away once) and asks for it; every later one asks for both PINs in their own prompts,
// and no try of the signature PIN is spent on a PIN typed for the other. A wrong signature PIN
// is asked again; Escape at it signs nothing.
TEST_F(TokenCertificates, ACardWithASignaturePinOfItsOwnAsksForItInAPromptOfItsOwn) {
  constexpr const char* kSignaturePin = "5678";
  StandInCard card({false, kSignaturePin, false});
  ASSERT_TRUE(card.loaded());
  X509Ptr qualified = signerCertificate({{"CN", "Karta z PIN-em podpisu"}}, {0x10});
  ASSERT_TRUE(token.put(qualified.get(), nullptr, "05"));
  ASSERT_TRUE(token.putKeyAskingAtEverySignature(sharedRsaKey(2048), "05"));
  const std::unique_ptr<TokenKeySource> key = keyOnCard(card, qualified.get(), 0x05, "Kwalifikowany");
  ASSERT_TRUE(key);
  struct Case {
    const char* name;
    std::vector<const char*> answers;
    DWORD result;
    int wrongSignaturePins;  // in all, so far
  };
  const Case cases[] = {
      {"FoundOut", {SoftHsmToken::kUserPin, kSignaturePin}, 0, 1},
      {"KnownSince", {SoftHsmToken::kUserPin, kSignaturePin}, 0, 1},
      {"WrongSignaturePin", {SoftHsmToken::kUserPin, "0000", kSignaturePin}, 0, 2},
      {"EscapeAtTheSignaturePin", {SoftHsmToken::kUserPin, nullptr}, static_cast<DWORD>(SCARD_W_CANCELLED_BY_USER), 2},
  };
  for (const Case& c : cases) {
    prompt.answers = c.answers;
    prompt.requests.clear();
    signature.clear();
    EXPECT_EQ(signDigest(*key, signature), c.result) << c.name;
    EXPECT_EQ(card.wrongSignaturePins(), c.wrongSignaturePins) << c.name;
    ASSERT_EQ(prompt.requests.size(), c.answers.size()) << c.name;
    EXPECT_FALSE(prompt.requests[0].signaturePin) << c.name;
    for (std::size_t i = 1; i < prompt.requests.size(); ++i) {
      EXPECT_TRUE(prompt.requests[i].signaturePin) << c.name;
      EXPECT_EQ(prompt.requests[i].retry, i > 1) << c.name;
    }
    if (c.result == 0) {
      EXPECT_EQ(signature.size(), 256u) << c.name;
    }
  }
}

// A reader with a PIN pad: the key is used only after the user allowed it, and then the card
// asks on its pad; declined, nothing logs in and nothing signs.
TEST_F(TokenCertificates, PinPadAsksOnlyAfterTheConfirmationAndDeclinedTouchesNoKey) {
  StandInCard reader({true, nullptr, false});
  ASSERT_TRUE(reader.loaded());
  const std::unique_ptr<TokenKeySource> key = keyOnCard(reader, onToken.get(), 0x01, "Karta Kowalskiego");
  ASSERT_TRUE(key);
  prompt.allowsUse = false;
  EXPECT_EQ(signDigest(*key, signature), static_cast<DWORD>(SCARD_W_CANCELLED_BY_USER));
  EXPECT_EQ(reader.logins(), 0);
  EXPECT_EQ(reader.signatures(), 0);
  prompt.allowsUse = true;
  EXPECT_EQ(signDigest(*key, signature), 0u);
  EXPECT_EQ(signature.size(), 256u);
  EXPECT_EQ(reader.logins(), 1);
  EXPECT_EQ(reader.signatures(), 1);
  EXPECT_EQ(prompt.pinPadWindows, 1) << "a window says to type on the pad while the card waits";
  EXPECT_EQ(prompt.useAskedFor, (std::vector<std::string>{"Karta Kowalskiego", "Karta Kowalskiego"}));
  EXPECT_TRUE(prompt.requests.empty()) << "the PIN is typed on the pad, not in a window of ours";

  // A key that asks at every signature: its own login is typed on the pad too.
  X509Ptr qualified = signerCertificate({{"CN", "Karta kwalifikowana"}}, {0x0F});
  ASSERT_TRUE(token.put(qualified.get(), nullptr, "04"));
  ASSERT_TRUE(token.putKeyAskingAtEverySignature(sharedRsaKey(2048), "04"));
  const std::unique_ptr<TokenKeySource> qualifiedKey = keyOnCard(reader, qualified.get(), 0x04, "Kwalifikowany");
  ASSERT_TRUE(qualifiedKey);
  EXPECT_EQ(signDigest(*qualifiedKey, signature), 0u);
  EXPECT_EQ(reader.logins(), 3);
  EXPECT_EQ(reader.signatures(), 2);
  EXPECT_EQ(prompt.pinPadWindows, 3) << "one for each login on the pad";
}

// One card shown as a slot per PIN: the certificate on one slot, its key on another token of
// the same card (the same serial number), where the user logs in. A token of another card
// with a key of that CKA_ID is not the certificate's.
TEST_F(TokenCertificates, AKeyOnAnotherSlotOfTheSameCardSigns) {
  SoftHsmToken signatureSlot;
  ASSERT_TRUE(signatureSlot.create(root, "ovrel-podpis"));
  X509Ptr qualified = signerCertificate({{"CN", "Karta z dwoma slotami"}}, {0x11});
  ASSERT_TRUE(token.put(qualified.get(), nullptr, "06"));
  ASSERT_TRUE(signatureSlot.putKeyAskingAtEverySignature(sharedRsaKey(2048), "06"));
  struct Case {
    const char* name;
    const char* cardSerial;  // every slot's, or each token its own
    bool found;
  };
  for (const Case& c : {Case{"SameCard", "0123456789ABCDEF", true}, Case{"AnotherCard", nullptr, false}}) {
    StandInCard::Kind kind;
    kind.cardSerial = c.cardSerial;
    StandInCard card(kind);
    ASSERT_TRUE(card.loaded());
    const std::unique_ptr<TokenKeySource> key = keyOnCard(card, qualified.get(), 0x06, "Kwalifikowany");
    ASSERT_EQ(static_cast<bool>(key), c.found) << c.name;
    if (!key) continue;
    prompt.answers = {SoftHsmToken::kUserPin};
    EXPECT_EQ(signDigest(*key, signature), 0u) << c.name;
    EXPECT_EQ(card.signatures(), 1) << c.name;
    EXPECT_EQ(signature.size(), 256u) << c.name;
  }
}

}  // namespace
