// The native messaging host through its real binary, as a browser drives it: frames both ways,
// large requests and answers in parts, hostile frames, the origin and consent rules, the order
// in which windows are shown, and the browser going away while a window is open. The windows
// are answered with xdotool on the test's X display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "dialog_answer.h"
#include "engine_fixture.h"
#include "enveloped_template.h"
#include "host_process.h"
#include "page_actions.h"
#include "sample_templates.h"
#include "softhsm_token.h"
#include "xmlsec_verifier.h"

namespace {

using nlohmann::json;

const std::string kOrigin = "https://urzad.example";
const std::string kOtherOrigin = "http://localhost:8443";

// The browser's tab and document that a request comes from.
struct Page {
  int tab;
  std::string document;
};
const Page kPage{1, "dokument-1"};

json request(const json& id, const std::string& method, const json& args, const std::string& origin = kOrigin,
             const Page& page = kPage) {
  return {{"id", id}, {"method", method}, {"args", args}, {"origin", origin}, {"tab", page.tab}, {"document", page.document}};
}

json pageGone(const Page& page) { return {{"pageGone", {{"tab", page.tab}, {"document", page.document}}}}; }

class HostProtocol : public TemporaryStore {
 protected:
  void SetUp() override {
    TemporaryStore::SetUp();
    signer = signerCertificate({{"C", "PL"}, {"CN", "Jan Kowalski"}}, {0x11});
    addCertificate("0001-jan", signer.get());
    addKey("0001-jan", sharedRsaKey(2048));
    host = std::make_unique<HostProcess>(OVREL_SIGN_HOST);
  }
  void TearDown() override {
    if (host) {
      EXPECT_EQ(host->strayOutput, 0) << "something other than frames reached standard output";
    }
    host.reset();
    TemporaryStore::TearDown();
  }

  // getCertificate for `origin`, with the dialog answered by `keys`.
  std::optional<std::string> chooseCertificate(int id, const std::string& origin, const std::string& keys,
                                               const Page& page = kPage) {
    host->sendMessage(request(id, "getCertificate", json::array(), origin, page));
    EXPECT_TRUE(answerCertificateDialog(keys));
    return host->answer(id);
  }

  // The chosen certificate text, chosen in `page` of kOrigin.
  std::string chosenIn(int id, const Page& page = kPage) {
    const std::optional<std::string> chosen = chooseCertificate(id, kOrigin, kChooseFirstRow, page);
    EXPECT_TRUE(chosen.has_value() && chosen->substr(0, 2) == "0|");
    return chosen.value_or("  ").substr(2);
  }

  // A signing request with the confirmation window answered by `keys`.
  std::optional<std::string> signConfirmed(const json& signing, const std::string& keys = kSign,
                                           std::size_t partBytes = 1 << 20) {
    host->sendRequest(signing, partBytes);
    EXPECT_TRUE(answerConfirmation(keys));
    return host->answer(signing["id"]);
  }

  // A template carrying `megabytes` of data in an Object, as hex.
  static std::string largeTemplateHex(std::size_t megabytes) {
    TemplateParts parts;
    parts.afterSignedInfo = "<ds:Object Id=\"skan\">" + std::string(megabytes << 20, 'Q') + "</ds:Object>";
    return toHex(templateText(parts));
  }

  // The error the host answers `id` with.
  std::string errorFor(const json& id) {
    const std::optional<json> message = host->receive();
    EXPECT_TRUE(message.has_value());
    if (!message) return {};
    EXPECT_EQ(message->value("id", json()), id) << message->dump();
    return message->value("error", std::string());
  }

  X509Ptr signer;
  std::unique_ptr<HostProcess> host;
};

TEST_F(HostProtocol, AnswersAsThePluginDoesAndKeepsServing) {
  EXPECT_EQ(host->call(request(1, "getVersion", json::array())), "1.0.0.2");
  EXPECT_EQ(host->call(request("zwei", "getVersion", json::array())), "1.0.0.2");
  EXPECT_EQ(host->call({{"id", 9}, {"method", "getVersion"}, {"origin", kOrigin}}), "1.0.0.2") << "no tab needed";
  const std::string documentHex = toHex(templateText());
  EXPECT_EQ(host->call(request(2, "signApproval", json::array({pemOf(signer.get())}))), "6");
  EXPECT_EQ(host->call(request(3, "signReceipt", json::array({5, documentHex}))), "6");
  EXPECT_EQ(host->call(request(4, "signApproval", json::array({nullptr, documentHex}))), "6");
  // A certificate the user did not choose for this page, well-formed or not.
  EXPECT_EQ(host->call(request(5, "signApproval", json::array({pemOf(signer.get()), documentHex}))), "8");
  EXPECT_EQ(host->call(request(6, "signApproval", json::array({"not a certificate", "zz"}))), "8");
}

// The windows' toolkit comes with the first window: a host that only answers, or refuses,
// maps none of it.
TEST_F(HostProtocol, TheWindowsToolkitLoadsWithTheFirstWindow) {
  EXPECT_EQ(host->call(request(1, "getVersion", json::array())), "1.0.0.2");
  EXPECT_EQ(host->call(request(2, "signApproval", json::array({pemOf(signer.get()), "00"}))), "8");
  EXPECT_FALSE(host->mapsFileNamed("libQt5")) << "Qt mapped before any window";
  EXPECT_FALSE(host->mapsFileNamed("libovrel-sign-ui"));
  EXPECT_EQ(chooseCertificate(3, kOrigin, "Escape"), "8");
  EXPECT_TRUE(host->mapsFileNamed("libQt5Widgets"));
  EXPECT_EQ(chosenIn(4).substr(0, 27), "-----BEGIN CERTIFICATE-----") << "a second window in the same application";
}

TEST_F(HostProtocol, HostileFramesGetErrorsAndTheHostStaysUsable) {
  struct Hostile {
    std::string frame;
    json id;
  };
  for (const Hostile& hostile : {Hostile{"", json()}, Hostile{"{\"id\": 1, \"method\": \"getVer\xC3\x28\"}", json()},
                                 Hostile{"[1, 2]", json()}, Hostile{"{\"id\": 7}", 7},
                                 Hostile{R"({"id": 8, "method": 5, "origin": "https://a.example"})", 8},
                                 Hostile{R"({"id": 9, "method": "signApproval", "args": "x", "origin": "https://a.example"})", 9},
                                 Hostile{R"({"id": 10, "method": "getVersion"})", 10},
                                 Hostile{R"({"id": 11, "method": "getVersion", "origin": "http://example.com"})", 11},
                                 Hostile{R"({"id": 12, "part": 1, "parts": 2, "data": "x"})", 12},
                                 Hostile{R"({"id": {}, "method": "getVersion", "origin": "https://a.example"})", json()}}) {
    ASSERT_TRUE(host->send(hostile.frame));
    const std::optional<json> answer = host->receive();
    ASSERT_TRUE(answer.has_value()) << hostile.frame;
    EXPECT_TRUE(answer->contains("error")) << answer->dump();
    EXPECT_EQ(answer->value("id", json()), hostile.id) << hostile.frame;
  }
  // A length over the limit: the frame is passed over without reading it into memory.
  const std::size_t oversized = (std::size_t{256} << 20) + 1;
  const uint32_t length = static_cast<uint32_t>(oversized);
  ASSERT_TRUE(host->sendRaw({reinterpret_cast<const char*>(&length), sizeof length}));
  const std::string block(1 << 20, ' ');
  for (std::size_t sent = 0; sent < oversized; sent += block.size()) {
    ASSERT_TRUE(host->sendRaw(std::string_view(block).substr(0, std::min(block.size(), oversized - sent))));
  }
  const std::optional<json> error = host->receive();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ((*error)["error"], "the message is over 256 MiB");
  EXPECT_EQ(host->call(request(13, "getVersion", json::array())), "1.0.0.2");
}

// Only the origin a browser writes is served; every window would name any other.
TEST_F(HostProtocol, NonCanonicalOriginsAndUntaggedRequestsAreRefused) {
  constexpr char kWithNul[] = "https://a.example\0.attacker.test";
  const std::string nul(kWithNul, sizeof kWithNul - 1);
  int id = 100;
  for (const std::string& origin :
       {std::string("https://a@b:1"), std::string("https://bank.example\u202E"), std::string("https://bank.example\u2028x"),
        nul, std::string("javascript:alert(1)"), std::string("https://bank.example/"), std::string("https://bank.example/path"),
        std::string("https://Bank.example"), std::string("https://bank.example:443"), std::string("https://bank.example:0"),
        std::string("https://bank.example:65536"), std::string("https://[::1]"), std::string("http://bank.example"),
        std::string("https://bank..example"), std::string("https://bank_1.example"), std::string("null")}) {
    const json refused = {{"id", ++id}, {"method", "getVersion"}, {"origin", origin}};
    host->sendMessage(refused);
    EXPECT_EQ(errorFor(id), "the page's origin is not served") << origin;
  }
  for (const json& untagged :
       {json{{"id", 1}, {"method", "getCertificate"}, {"origin", kOrigin}},
        json{{"id", 2}, {"method", "signApproval"}, {"args", {"a", "b"}}, {"origin", kOrigin}, {"tab", 1}},
        json{{"id", 3}, {"method", "getCertificate"}, {"origin", kOrigin}, {"tab", "1"}, {"document", "d"}},
        json{{"id", 4}, {"method", "getCertificate"}, {"origin", kOrigin}, {"tab", 1}, {"document", std::string(200, 'd')}}}) {
    host->sendMessage(untagged);
    EXPECT_EQ(errorFor(untagged["id"]), "the request names no tab and document") << untagged.dump();
  }
  EXPECT_EQ(host->call({{"id", 5}, {"method", "getVersion"}, {"origin", "https://xn--urzd-5qa.example:8443"}}), "1.0.0.2");
}

TEST_F(HostProtocol, DeeplyNestedArgumentsAreRefusedAndTheHostKeepsServing) {
  const std::string deep = R"({"id": 1, "method": "signApproval", "origin": "https://urzad.example", "args": )" +
                           std::string(500000, '[') + std::string(500000, ']') + "}";
  ASSERT_TRUE(host->send(deep));
  const std::optional<json> error = host->receive();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->value("error", std::string()), "the message nests deeper than 64");
  EXPECT_EQ(host->call(request(2, "getVersion", json::array())), "1.0.0.2");
}

// Requests whose parts never all come are dropped, oldest first, before they fill memory.
TEST_F(HostProtocol, UnfinishedRequestsStayWithinTheirBound) {
  const std::string eightMiB(8u << 20, 'A');
  int dropped = 0;
  for (int id = 1; id <= 40; ++id) {
    ASSERT_TRUE(host->sendMessage(request(id, "signApproval", json::array({"certyfikat", {{"parts", 2}}}))));
    if (id > 8) {
      EXPECT_EQ(errorFor(id - 8), "dropped: too many unfinished requests wait for their parts");
      ++dropped;
    }
    ASSERT_TRUE(host->sendMessage({{"id", id}, {"part", 0}, {"parts", 2}, {"data", eightMiB}}));
  }
  EXPECT_EQ(dropped, 32);
  EXPECT_EQ(host->call(request(41, "getVersion", json::array())), "1.0.0.2");
  // Eight requests of 8 MiB wait, and a frame is read and parsed beside them; without the
  // bound all forty (320 MiB) would. The sanitizers' quarantine keeps freed memory resident.
  if (!HOST_UNDER_SANITIZERS) {
    EXPECT_LT(host->peakResidentKilobytes(), 256 * 1024);
  }
}

TEST_F(HostProtocol, HugeLengthPrefixThenTheEndOfInputEndsCleanly) {
  const uint32_t length = 0xFFFFFFF0;
  ASSERT_TRUE(host->sendRaw({reinterpret_cast<const char*>(&length), sizeof length}));
  host->closeInput();
  EXPECT_EQ(host->wait(), 0);
}

TEST_F(HostProtocol, TruncatedFrameEndsCleanly) {
  const uint32_t length = 100;
  ASSERT_TRUE(host->sendRaw({reinterpret_cast<const char*>(&length), sizeof length}));
  ASSERT_TRUE(host->sendRaw("{\"id\": 1"));
  host->closeInput();
  EXPECT_EQ(host->wait(), 0);
}

TEST_F(HostProtocol, ConsentIsBoundToThePageTheCertificateWasChosenIn) {
  const std::string certificateText = chosenIn(1);
  EXPECT_EQ(certificateText, pemOf(signer.get()));
  const std::string documentHex = toHex(templateText());

  const std::optional<std::string> signedHere = signConfirmed(request(2, "signApproval", json::array({certificateText, documentHex})));
  ASSERT_TRUE(signedHere.has_value());
  ASSERT_EQ(signedHere->substr(0, 2), "0|");
  std::string signedXml;
  ASSERT_TRUE(fromHex(signedHere->substr(2), signedXml));
  EXPECT_TRUE(verifiedByXmlsec(signedXml, certificateText, root));

  // Another origin, another tab, a new document in the same tab: none was chosen in.
  const json signing = json::array({certificateText, documentHex});
  EXPECT_EQ(host->call(request(3, "signApproval", signing, kOtherOrigin)), "8");
  EXPECT_EQ(host->call(request(4, "signApproval", signing, kOrigin, {2, kPage.document})), "8");
  EXPECT_EQ(host->call(request(5, "signReceipt", signing, kOrigin, {kPage.tab, "dokument-2"})), "8");
  // A Cancel changes no earlier choice.
  EXPECT_EQ(chooseCertificate(6, kOrigin, "Escape"), "8");
  EXPECT_EQ(signConfirmed(request(7, "signReceipt", signing)).value_or("").substr(0, 2), "0|");
  // The page has gone: its choice with it.
  host->sendMessage(pageGone(kPage));
  EXPECT_EQ(host->call(request(8, "signApproval", signing)), "8");
}

// Where the key asks for its password, that prompt (naming the page) is the confirmation.
TEST_F(HostProtocol, AKeysPasswordPromptIsTheConfirmation) {
  addKey("0001-jan", sharedRsaKey(2048), "haslo");
  const std::string certificateText = chosenIn(1);
  const json signing = json::array({certificateText, toHex(templateText())});
  host->sendMessage(request(2, "signApproval", signing));
  ASSERT_TRUE(answerWindow("Hasło klucza", "h a s l o Return"));
  EXPECT_EQ(host->answer(2).value_or("").substr(0, 2), "0|");
  EXPECT_TRUE(noWindowFor(kConfirmationDialog, 1));
  host->sendMessage(request(3, "signReceipt", signing));
  ASSERT_TRUE(answerWindow("Hasło klucza", "Escape"));
  EXPECT_EQ(host->answer(3), "34");
}

TEST_F(HostProtocol, TheBrowsersChannelPassesToNoProgramTheHostStarts) {
  EXPECT_EQ(host->call(request(1, "getVersion", json::array())), "1.0.0.2");
  const auto [found, inherited] = host->channelDescriptors();
  EXPECT_EQ(found, 2) << "standard input and the frames' descriptor";
  EXPECT_EQ(inherited, 0);
}

TEST_F(HostProtocol, EachSignatureIsConfirmedAndCancelAnswers34) {
  const std::string certificateText = chosenIn(1);
  const json signing = json::array({certificateText, toHex(templateText())});
  EXPECT_EQ(signConfirmed(request(2, "signApproval", signing), "Escape"), "34");
  EXPECT_EQ(signConfirmed(request(3, "signReceipt", signing), "Escape"), "34");
  EXPECT_EQ(signConfirmed(request(4, "signApproval", signing), kSign).value_or("").substr(0, 2), "0|");
}

// One window at a time, first come first served; what needs no window is answered at once;
// a page that has gone takes its waiting requests and its open window with it.
TEST_F(HostProtocol, WindowsWaitTheirTurnAndPagesThatGoTakeTheirsWithThem) {
  const Page second{2, "dokument-2"};
  const Page third{3, "dokument-3"};
  host->sendMessage(request(1, "getCertificate", json::array()));
  ASSERT_TRUE(waitForCertificateDialog());
  EXPECT_EQ(host->call({{"id", 2}, {"method", "getVersion"}, {"origin", kOtherOrigin}}), "1.0.0.2");
  host->sendMessage(request(3, "getCertificate", json::array()));
  EXPECT_EQ(errorFor(3), "a certificate choice is already open for this page");
  EXPECT_EQ(host->call(request(4, "signApproval", json::array({pemOf(signer.get()), "3C612F3E"}), kOrigin, second)), "8");

  host->sendMessage(request(5, "getCertificate", json::array(), kOrigin, second));
  host->sendMessage(request(6, "getCertificate", json::array(), kOtherOrigin, third));
  host->sendMessage(pageGone(second));
  EXPECT_EQ(errorFor(5), "cancelled: the page has gone");
  host->sendMessage({{"cancel", 6}});
  EXPECT_EQ(errorFor(6), "cancelled: the page has gone");
  host->sendMessage({{"cancel", 1}});
  EXPECT_EQ(errorFor(1), "cancelled: the page has gone");
  EXPECT_TRUE(noWindowFor(kCertificateDialog, 3)) << "a dialog of a page that has gone was shown";
  EXPECT_EQ(host->call({{"id", 7}, {"method", "getVersion"}, {"origin", kOrigin}}), "1.0.0.2");
}

// One page's flood fills its own line only: another page's call waits its turn, which comes
// after one request of the flooding page, not after all of them.
TEST_F(HostProtocol, EachPageHasABoundedLineAndThePagesAreServedInTurn) {
  const std::string certificateText = chosenIn(1);
  const json signing = json::array({certificateText, toHex(templateText())});
  const Page holding{50, "dokument"};
  const Page other{60, "dokument"};
  host->sendMessage(request(2, "getCertificate", json::array(), kOrigin, holding));
  ASSERT_TRUE(waitForCertificateDialog());
  for (int id = 100; id < 116; ++id) host->sendMessage(request(id, "signApproval", signing));
  host->sendMessage(request(116, "signApproval", signing));
  EXPECT_EQ(errorFor(116), "too many requests of this page wait for the user");
  host->sendMessage(request(200, "getCertificate", json::array(), kOrigin, other));
  EXPECT_EQ(host->call(request(117, "getVersion", json::array())), "1.0.0.2");
  EXPECT_TRUE(answerCertificateDialog("Escape"));
  EXPECT_EQ(host->answer(2), "8");
  EXPECT_TRUE(answerConfirmation("Escape"));
  EXPECT_EQ(host->answer(100), "34");
  EXPECT_TRUE(answerCertificateDialog("Escape")) << "the other page's turn came after one of the flood";
  EXPECT_EQ(host->answer(200), "8");
  host->sendMessage(pageGone(kPage));  // the rest of the flood, and its window now open
  std::set<int> cancelled;
  for (int answered = 0; answered < 15; ++answered) {
    const std::optional<json> message = host->receive();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->value("error", ""), "cancelled: the page has gone");
    cancelled.insert(message->value("id", 0));
  }
  EXPECT_EQ(cancelled.size(), 15u);
  EXPECT_EQ(*cancelled.begin(), 101);
  EXPECT_EQ(*cancelled.rbegin(), 115);
}

// A qualified signature card's key, which asks for the PIN at every signature, RSA and ECDSA:
// the host's PIN prompt, typed once, is the confirmation and both logins; a second signature
// asks again.
TEST_F(HostProtocol, AQualifiedCardsKeySignsAfterOnePinPromptEachTime) {
  struct Case {
    const char* name;
    EVP_PKEY* key;
    std::string templateText;
  };
  const Case cases[] = {{"Rsa", sharedRsaKey(2048), kEnvelopedTemplate}, {"Ec", sharedEcKey("P-256"), sampleTemplate("ecdsa-sha256.xml")}};
  int id = 1;
  for (const Case& c : cases) {
    SoftHsmToken token;
    ASSERT_TRUE(token.create(root / c.name, "ovrel-host")) << "softhsm2-util missing? run scripts/setup";
    X509Ptr onCard = makeCertificate({{{"C", "PL"}, {"CN", "Karta kwalifikowana"}}, {0x31}}, c.key, authority.get(),
                                     sharedRsaKey(2048, 1));
    ASSERT_TRUE(token.put(onCard.get(), nullptr, "b1"));
    ASSERT_TRUE(token.putKeyAskingAtEverySignature(c.key, "b1"));
    host = std::make_unique<HostProcess>(OVREL_SIGN_HOST);  // started again: the token's configuration reaches it
    const std::optional<std::string> chosen = chooseCertificate(id++, kOrigin, "Tab Tab space Down Return");
    unsetenv("SOFTHSM2_CONF");
    ASSERT_EQ(chosen.value_or("").substr(0, 2), "0|") << c.name;
    const std::string certificateText = chosen->substr(2);
    ASSERT_EQ(certificateText, pemOf(onCard.get())) << c.name;
    for (int signature = 1; signature <= 2; ++signature, ++id) {
      host->sendRequest(request(id, "signApproval", json::array({certificateText, toHex(c.templateText)})));
      ASSERT_TRUE(answerWindow(kKeyPromptDialog, "1 2 3 4 Return")) << c.name << ": the PIN prompt, signature " << signature;
      const std::optional<std::string> answer = host->answer(id);
      ASSERT_EQ(answer.value_or("").substr(0, 2), "0|") << c.name;
      std::string signedXml;
      ASSERT_TRUE(fromHex(answer->substr(2), signedXml));
      EXPECT_TRUE(verifiedByXmlsec(signedXml, certificateText, root)) << c.name;
    }
    EXPECT_TRUE(noWindowFor(kConfirmationDialog, 1)) << "the PIN prompt is the confirmation";
  }
}

// A page closed with its dialog open: the dialog goes, the choice made in it is not kept.
TEST_F(HostProtocol, PageGoneWhileItsDialogIsOpenClosesItAndKeepsNoChoice) {
  host->sendMessage(request(1, "getCertificate", json::array()));
  ASSERT_TRUE(waitForCertificateDialog());
  host->sendMessage(pageGone(kPage));
  EXPECT_EQ(errorFor(1), "cancelled: the page has gone");
  EXPECT_TRUE(noWindowFor(kCertificateDialog, 2));
  EXPECT_EQ(host->call(request(2, "signApproval", json::array({pemOf(signer.get()), "3C612F3E"}))), "8");
}

TEST_F(HostProtocol, LargeDocumentGoesInAndComesBackInParts) {
  const std::optional<std::string> chosen = chooseCertificate(1, kOtherOrigin, kChooseFirstRow);
  ASSERT_TRUE(chosen.has_value() && chosen->size() > 2);
  const std::optional<std::string> answer = signConfirmed(
      request(2, "signApproval", json::array({chosen->substr(2), largeTemplateHex(10)}), kOtherOrigin), kSign, 4u << 20);
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->substr(0, 2), "0|");
  std::string signedXml;
  ASSERT_TRUE(fromHex(answer->substr(2), signedXml));
  EXPECT_NE(signedXml.find(std::string(10u << 20, 'Q')), std::string::npos);
  EXPECT_TRUE(verifiedByXmlsec(signedXml, chosen->substr(2), root));
}

// A 100 MiB request is read without copies of its document, its pages given back as the
// parser passes them, and the signed document becomes hex only frame by frame: the host's peak
// stays near the request's size (the template's twice, as xmlsec1's own).
TEST_F(HostProtocol, LargeRequestPeakStaysNearItsSize) {
  if (HOST_UNDER_SANITIZERS) GTEST_SKIP() << "the sanitizers' quarantine keeps freed memory resident";
  const std::string certificateText = chosenIn(1);
  const std::string documentHex = largeTemplateHex(50);
  const long before = host->peakResidentKilobytes();
  const std::optional<std::string> answer =
      signConfirmed(request(2, "signApproval", json::array({certificateText, documentHex})), kSign, 8u << 20);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->substr(0, 2), "0|");
  const double requestKilobytes = static_cast<double>(documentHex.size()) / 1024;
  const double peakPerRequest = static_cast<double>(host->peakResidentKilobytes() - before) / requestKilobytes;
  RecordProperty("peak_above_baseline_per_request_size", std::to_string(peakPerRequest));
  std::printf("peak above the baseline: %.2f x the request\n", peakPerRequest);
  EXPECT_LT(peakPerRequest, 1.3);
}

// The browser goes on writing while the host's main thread cannot take frames up (here: it
// writes a large answer nobody reads yet): the frames wait in the pipe, not in the host, which
// holds at most about 128 MiB of them.
TEST_F(HostProtocol, FramesWrittenWhileItIsBusyWaitInThePipe) {
  if (HOST_UNDER_SANITIZERS) GTEST_SKIP() << "the sanitizers' quarantine keeps freed memory resident";
  const std::string certificateText = chosenIn(1);
  const std::string documentHex = largeTemplateHex(10);
  host->sendRequest(request(2, "signApproval", json::array({certificateText, documentHex})), 8u << 20);
  ASSERT_TRUE(answerConfirmation(kSign));
  std::this_thread::sleep_for(std::chrono::seconds(2));  // signed; its answer fills the pipe
  const long before = host->peakResidentKilobytes();
  constexpr int kFrames = 40;
  constexpr std::size_t kFrameBytes = 16u << 20;
  std::thread browser([this] {
    for (int id = 100; id < 100 + kFrames; ++id) {
      std::string frame = request(id, "getVersion", json::array()).dump();
      frame.insert(frame.size() - 1, std::string(kFrameBytes, ' '));
      host->send(frame);
    }
  });
  std::this_thread::sleep_for(std::chrono::seconds(6));
  const long heldMegabytes = (host->peakResidentKilobytes() - before) / 1024;
  EXPECT_EQ(host->answer(2).value_or("").substr(0, 2), "0|");
  for (int id = 100; id < 100 + kFrames; ++id) EXPECT_EQ(host->answer(id), "1.0.0.2");
  browser.join();
  std::printf("MiB of frames held while busy: %ld\n", heldMegabytes);
  EXPECT_LT(heldMegabytes, 200) << "the backlog's bound is 128 MiB";
}

TEST_F(HostProtocol, EndOfInputDuringTheDialogEndsTheHost) {
  host->sendMessage(request(1, "getCertificate", json::array()));
  ASSERT_TRUE(waitForCertificateDialog());
  host->closeInput();
  EXPECT_EQ(host->wait(), 0);
}

TEST_F(HostProtocol, TerminationDuringTheDialogEndsTheHost) {
  host->sendMessage(request(1, "getCertificate", json::array()));
  ASSERT_TRUE(waitForCertificateDialog());
  host->terminate();
  EXPECT_EQ(host->wait(), 0);
}

}  // namespace
