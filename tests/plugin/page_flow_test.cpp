// The page's whole flow through the real plugin with its real windows: the user picks a
// certificate in the dialog, the page signs with it, xmlsec1 verifies; and every result
// code a page can get comes through the script interface.
#include <dlfcn.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <functional>

#include "../ui/modal_driver.h"
#include "page_actions.h"
#include "embedded_plugin.h"
#include "enveloped_template.h"
#include "sample_templates.h"
#include "softhsm_token.h"
#include "temporary_store.h"
#include "xmlsec_verifier.h"

namespace {

// Clicks the centre of the top-level row `row` in the dialog's certificate list, then the OK
// button. Rows count from zero, so row 1 picks the second entry the dialog shows.
void pickRow(QWidget* dialog, int row) {
  auto* list = dialog->findChild<QTreeWidget*>("certificateList");
  const QRect cell = list->visualItemRect(list->topLevelItem(row));
  // The click goes to the viewport because visualItemRect gives its rectangle in viewport
  // coordinates, not in the tree widget's own.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
}

// Used both for the certificate dialog and for the key's password prompt, since each has a button
// named cancelButton.
void cancel(QWidget* window) { window->findChild<QPushButton*>("cancelButton")->click(); }

// Fixture shared by the page tests. It builds a temporary store with three signers under the names
// 0001, 0002 and 0003, and holds the plugin that each test opens itself.
class PageFlow : public TemporaryStore {
 protected:
  void SetUp() override {
    TemporaryStore::SetUp();
    // The order matters: signers[k] is stored as 000(k+1), and the tests expect dialog row k and
    // signers[k] to be the same certificate. For example, i = 1 gives CN "Signer 2", the byte 2
    // and the name "0002".
    for (int i = 0; i < 3; ++i) {
      signers.push_back(signerCertificate({{"C", "PL"}, {"CN", "Signer " + std::to_string(i + 1)}},
                                          {static_cast<uint8_t>(i + 1)}));
      addCertificate("000" + std::to_string(i + 1), signers.back().get());
    }
    addKey("0001", sharedRsaKey(2048));
    addKey("0002", sharedRsaKey(2048));
    // Only the third key takes a password, "secret"; the password prompt and the cancelled-prompt
    // cases rely on signers[2].
    addKey("0003", sharedRsaKey(2048), "secret");
  }

  // An ASSERT in a helper only leaves this helper, so the caller runs on after a failed open; the
  // failure is still recorded. NoMemoryForTheChosenText7 passes the seam build's path here.
  void open(const char* path = OVREL_PLUGIN_PATH) {
    std::string error;
    ASSERT_TRUE(plugin.open(path, error)) << error;
  }

  void TearDown() override {
    plugin.close();
    TemporaryStore::TearDown();
  }

  Answer getCertificate() {
    std::string answer;
    // The call itself must return NS_OK even when the page gets an error code, because the result
    // code travels inside the answer text that parseAnswer splits into code and payload.
    EXPECT_EQ(plugin.session->call([](nsIXadesSigner& s, char** a) { return s.getCertificate(a); }, answer), NS_OK);
    return parseAnswer(answer);
  }

  Answer signApproval(const char* certificateText, const char* documentHex) {
    std::string answer;
    // Both texts go through unchanged, so a case can pass a null documentHex; MissingDocument6
    // does this.
    EXPECT_EQ(plugin.session->call([&](nsIXadesSigner& s, char** a) { return s.signApproval(certificateText, documentHex, a); },
                            answer),
              NS_OK);
    return parseAnswer(answer);
  }

  // Owns the three certificates. Index k matches the store name 000(k+1) and dialog row k.
  std::vector<X509Ptr> signers;
  EmbeddedPlugin plugin;
};

TEST_F(PageFlow, PickTheSecondCertificateSignAndVerify) {
  open();
  // The handler is registered before getCertificate because the dialog opens inside that call.
  whenModal([](QWidget* dialog) { pickRow(dialog, 1); });
  const Answer chosen = getCertificate();
  ASSERT_EQ(chosen.code, 0);
  // The payload is the chosen certificate's PEM text, so this checks that row 1 maps to the second
  // store entry.
  EXPECT_EQ(chosen.payload, pemOf(signers[1].get()));

  // The chosen PEM is passed back as it came, and the document goes in hex, as a page sends it.
  const Answer signedAnswer = signApproval(chosen.payload.c_str(), toHex(kEnvelopedTemplate).c_str());
  ASSERT_EQ(signedAnswer.code, 0);
  std::string signedXml;
  // The signed document also comes back hex-encoded; fromHex reports failure on text that is not
  // valid hex.
  ASSERT_TRUE(fromHex(signedAnswer.payload, signedXml));
  EXPECT_TRUE(verifiedByXmlsec(signedXml, chosen.payload, root));
}

TEST_F(PageFlow, KeyPasswordAskedThroughThePluginsPrompt) {
  open();
  // signers[2]'s key was stored with the password "secret". The handler types it and presses
  // Return, and an answer of 0 shows the password reached the key.
  whenModal([](QWidget* prompt) {
    auto* entry = prompt->findChild<QWidget*>("secretEntry");
    QTest::keyClicks(entry, "secret");
    QTest::keyClick(entry, Qt::Key_Return);
  });
  const std::string certificateText = pemOf(signers[2].get());
  EXPECT_EQ(signApproval(certificateText.c_str(), toHex(kEnvelopedTemplate).c_str()).code, 0);
}

// A card's key, and a qualified signature key that asks for the PIN at every signature, RSA
// and ECDSA: one PIN prompt, then the signature.
struct TokenKey {
  // When true, the test uses a P-256 key and the ECDSA sample template; when false, an RSA 2048
  // key and the enveloped template.
  bool ec;
  // When true, the key goes in through putKeyAskingAtEverySignature and not together with the
  // certificate; either way the test expects exactly one PIN prompt.
  bool askingAtEverySignature;
};

class TokenPageFlow : public PageFlow, public ::testing::WithParamInterface<TokenKey> {};

TEST_P(TokenPageFlow, TokenCertificateSignsAfterOnePin) {
  const TokenKey key = GetParam();
  SoftHsmToken token;
  ASSERT_TRUE(token.create(root, "ovrel-page")) << "softhsm2-util missing? run scripts/setup";
  EVP_PKEY* privateKey = key.ec ? sharedEcKey("P-256") : sharedRsaKey(2048);
  X509Ptr onToken = makeCertificate({{{"C", "PL"}, {"CN", "Karta Nowak"}}, {0x21}}, privateKey, authority.get(),
                                    sharedRsaKey(2048, 1));
  // In the asking case put receives nullptr, so only the certificate is stored under "a1", and the
  // next call adds the key under the same "a1".
  ASSERT_TRUE(token.put(onToken.get(), key.askingAtEverySignature ? nullptr : privateKey, "a1"));
  if (key.askingAtEverySignature) {
    ASSERT_TRUE(token.putKeyAskingAtEverySignature(privateKey, "a1"));
  }
  open();
  // The token's certificate follows the three of the file store.
  whenModal([](QWidget* dialog) { pickRow(dialog, 3); });
  const Answer chosen = getCertificate();
  ASSERT_EQ(chosen.code, 0);
  EXPECT_EQ(chosen.payload, pemOf(onToken.get()));

  // Counts every modal window shown while signing, so a second PIN request would make it 2 and
  // fail the check below.
  int prompts = 0;
  whenModal([&prompts](QWidget* prompt) {
    ++prompts;
    auto* entry = prompt->findChild<QWidget*>("secretEntry");
    QTest::keyClicks(entry, SoftHsmToken::kUserPin);
    QTest::keyClick(entry, Qt::Key_Return);
  });
  const std::string templateText = key.ec ? sampleTemplate("ecdsa-sha256.xml") : kEnvelopedTemplate;
  const Answer signedAnswer = signApproval(chosen.payload.c_str(), toHex(templateText).c_str());
  // Cleared right after the signing call and before any ASSERT, so a failed check below cannot
  // skip clearing it.
  unsetenv("SOFTHSM2_CONF");
  ASSERT_EQ(signedAnswer.code, 0);
  EXPECT_EQ(prompts, 1);
  std::string signedXml;
  ASSERT_TRUE(fromHex(signedAnswer.payload, signedXml));
  EXPECT_TRUE(verifiedByXmlsec(signedXml, chosen.payload, root));
}

INSTANTIATE_TEST_SUITE_P(Keys, TokenPageFlow,
                         ::testing::Values(TokenKey{false, false}, TokenKey{false, true}, TokenKey{true, false},
                                           TokenKey{true, true}),
                         [](const auto& info) {
                           // Builds names such as "RsaAfterLogin" or "EcAskingAtEverySignature"
                           // from the two flags.
                           return std::string(info.param.ec ? "Ec" : "Rsa") +
                                  (info.param.askingAtEverySignature ? "AskingAtEverySignature" : "AfterLogin");
                         });

// One row of the result-code table: the name becomes the test's suffix, `code` is the answer
// expected, and `run` drives the fixture until it gets that answer.
struct CodeCase {
  const char* name;
  int code;
  std::function<Answer(PageFlow&)> run;
};

// Makes gtest print only the case name, not the bytes of the std::function.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

// Makes the protected fixture members public, so the lambdas in kCodes, which sit outside the
// class, can reach them through a cast.
class PageResultCodes : public PageFlow, public ::testing::WithParamInterface<CodeCase> {
 public:
  using PageFlow::getCertificate;
  using PageFlow::signApproval;
  using PageFlow::signers;
  using PageFlow::store;
};

std::string certificateOf(PageFlow& test, int index) {
  // The downcast holds because ReachThePage only ever passes *this from a PageResultCodes test;
  // `index` is 0 to 2.
  return pemOf(static_cast<PageResultCodes&>(test).signers[static_cast<std::size_t>(index)].get());
}

const CodeCase kCodes[] = {
    {"Cancel8", 8,
     [](PageFlow& t) {
       // Cancel on the certificate dialog gives 8.
       whenModal(cancel);
       return static_cast<PageResultCodes&>(t).getCertificate();
     }},
    {"EscapeInAnEmptyStore8", 8,
     [](PageFlow& t) {
       // With the store removed the dialog has nothing to list; Escape closes it and gives the
       // same 8 as Cancel.
       std::filesystem::remove_all(static_cast<PageResultCodes&>(t).store);
       whenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
       return static_cast<PageResultCodes&>(t).getCertificate();
     }},
    {"StoreUnreadable12", 12,
     [](PageFlow& t) {
       auto& test = static_cast<PageResultCodes&>(t);
       std::filesystem::remove_all(test.store);
       // A plain file where the store directory belongs gives 12. No window handler is registered,
       // so the answer is expected without any dialog.
       writeFile(test.store, std::string("not a directory"));
       return test.getCertificate();
     }},
    {"MissingDocument6", 6,
     [](PageFlow& t) { return static_cast<PageResultCodes&>(t).signApproval(certificateOf(t, 0).c_str(), nullptr); }},
    {"BadCertificate21", 21,
     [](PageFlow& t) { return static_cast<PageResultCodes&>(t).signApproval("MIIB", toHex(kEnvelopedTemplate).c_str()); }},
    {"BadTemplate33", 33,
     [](PageFlow& t) {
       // "<a" cannot be parsed as XML, which gives 33.
       return static_cast<PageResultCodes&>(t).signApproval(certificateOf(t, 0).c_str(), toHex("<a").c_str());
     }},
    {"NoSignedInfo90", 90,
     [](PageFlow& t) {
       // "<a/>" is well-formed but has no SignedInfo, which gives 90.
       return static_cast<PageResultCodes&>(t).signApproval(certificateOf(t, 0).c_str(), toHex("<a/>").c_str());
     }},
    {"CancelledKeyPrompt34", 34,
     [](PageFlow& t) {
       // signers[2]'s key asks for its password, and cancelling that prompt gives 34.
       whenModal(cancel);
       return static_cast<PageResultCodes&>(t).signApproval(certificateOf(t, 2).c_str(), toHex(kEnvelopedTemplate).c_str());
     }},
};

TEST_P(PageResultCodes, ReachThePage) {
  open();
  // The plugin is opened before the case runs because every action calls it. Every error code must
  // come with an empty payload.
  const Answer answer = GetParam().run(*this);
  EXPECT_EQ(answer.code, GetParam().code);
  EXPECT_TRUE(answer.payload.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PageResultCodes, ::testing::ValuesIn(kCodes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageFlow, NoMemoryForTheChosenText7) {
  open(OVREL_SEAM_PLUGIN_PATH);
  using FailNext = void (*)(int);
  // With RTLD_NOLOAD, dlopen only returns a handle to the copy that open() already loaded and
  // never loads a second one. dlclose then drops just that extra reference, so failNext stays
  // valid while the plugin is open.
  void* handle = dlopen(OVREL_SEAM_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  auto failNext = reinterpret_cast<FailNext>(dlsym(handle, "ovrelTestFailNextAllocations"));
  dlclose(handle);
  ASSERT_NE(failNext, nullptr);
  // Arms the seam with 1 before the pick; the answer expected after the pick is 7.
  failNext(1);
  whenModal([](QWidget* dialog) { pickRow(dialog, 0); });
  EXPECT_EQ(getCertificate().code, 7);
  // The next choice works again.
  whenModal([](QWidget* dialog) { pickRow(dialog, 0); });
  // A fresh handler serves the second dialog, and this time the same pick answers 0.
  EXPECT_EQ(getCertificate().code, 0);
}

// The support log: a line per call with the answer and the inner reasons (libxml2's words, the
// folded codes, the card's CKR_ names), and never what the user typed.
TEST_F(PageFlow, SupportLogSaysWhyAndKeepsNoSecret) {
  const std::filesystem::path log = root / "support.log";
  // Set before the plugin is opened; the log file lies in the test's temporary root.
  setenv("OVREL_SIGN_LOG", log.c_str(), 1);
  SoftHsmToken token;
  ASSERT_TRUE(token.create(root, "ovrel-log")) << "softhsm2-util missing? run scripts/setup";
  X509Ptr onToken = makeCertificate({{{"C", "PL"}, {"CN", "Karta Log"}}, {0x31}}, sharedRsaKey(2048),
                                    authority.get(), sharedRsaKey(2048, 1));
  ASSERT_TRUE(token.put(onToken.get(), sharedRsaKey(2048), "b1"));
  open();
  // A PIN other than kUserPin; its digits are searched for in the log afterwards.
  constexpr const char* kWrongPin = "975319";

  // The tags do not match, which gives 33 and the log's first line with libxml2's message.
  EXPECT_EQ(signApproval(pemOf(signers[0].get()).c_str(), toHex("<a><b></a>").c_str()).code, 33);
  whenModal([](QWidget* prompt) {
    // Types a partial password and then cancels, so the answer is 34 and "secre" must never reach
    // the log.
    QTest::keyClicks(prompt->findChild<QWidget*>("secretEntry"), "secre");
    cancel(prompt);
  });
  EXPECT_EQ(signApproval(pemOf(signers[2].get()).c_str(), toHex(kEnvelopedTemplate).c_str()).code, 34);
  // Returns a prompt handler that types the given PIN and presses Return.
  const auto typePin = [](const char* pin) {
    return [pin](QWidget* prompt) {
      auto* entry = prompt->findChild<QWidget*>("secretEntry");
      QTest::keyClicks(entry, pin);
      QTest::keyClick(entry, Qt::Key_Return);
    };
  };
  // Inside the first prompt's handler, the handler for the repeated prompt is registered before
  // the wrong PIN is sent, since pressing Return on it leads straight to the next prompt.
  whenModal([&](QWidget* prompt) {
    whenModal(typePin(SoftHsmToken::kUserPin));  // the prompt again, told the PIN was wrong
    typePin(kWrongPin)(prompt);
  });
  // The retry with the right PIN answers 0, and the refused C_Login shows up in the third log
  // line.
  EXPECT_EQ(signApproval(pemOf(onToken.get()).c_str(), toHex(kEnvelopedTemplate).c_str()).code, 0);
  unsetenv("SOFTHSM2_CONF");
  unsetenv("OVREL_SIGN_LOG");

  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Three signApproval calls give exactly three lines, in call order.
  ASSERT_EQ(lines.size(), 3u);
  const auto has = [](const std::string& line, const char* text) { return line.find(text) != std::string::npos; };
  EXPECT_TRUE(has(lines[0], "method=signApproval") && has(lines[0], "answer=33")) << lines[0];
  EXPECT_TRUE(has(lines[0], "parsing: libxml2 line 1: Opening and ending tag mismatch")) << lines[0];
  EXPECT_TRUE(has(lines[1], "answer=34") && has(lines[1], "\"the key: 18\"")) << lines[1];
  EXPECT_TRUE(has(lines[2], "answer=0") && has(lines[2], "\"C_Login: CKR_PIN_INCORRECT\"")) << lines[2];
  for (const std::string& line : lines) {
    EXPECT_FALSE(has(line, kWrongPin) || has(line, "secre")) << line;
    // "<a>" comes from the first document and "Signature" from the template, so neither of them
    // may be logged.
    EXPECT_FALSE(has(line, "<a>") || has(line, "Signature")) << "document text in " << line;
  }
}

}  // namespace
