// The native messaging host through its real binary, as a browser drives it: frames both ways,
// large requests and answers in parts, hostile frames, the origin rule, and the browser going
// away while the dialog is open. The dialog is answered with xdotool on the test's X display.
#include <gtest/gtest.h>

#include <string>

#include "dialog_answer.h"
#include "engine_fixture.h"
#include "host_process.h"
#include "page_actions.h"
#include "xmlsec_verifier.h"

namespace {

using nlohmann::json;

const std::string kOrigin = "https://urzad.example";
const std::string kOtherOrigin = "http://localhost:8443";

json request(const json& id, const std::string& method, const json& args, const std::string& origin = kOrigin) {
  return {{"id", id}, {"method", method}, {"args", args}, {"origin", origin}};
}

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
  std::optional<std::string> chooseCertificate(int id, const std::string& origin, const std::string& keys) {
    host->sendMessage(request(id, "getCertificate", json::array(), origin));
    EXPECT_TRUE(answerCertificateDialog(keys));
    return host->answer(id);
  }

  X509Ptr signer;
  std::unique_ptr<HostProcess> host;
};

TEST_F(HostProtocol, AnswersAsThePluginDoesAndKeepsServing) {
  EXPECT_EQ(host->call(request(1, "getVersion", json::array())), "1.0.0.2");
  EXPECT_EQ(host->call(request("zwei", "getVersion", json::array())), "1.0.0.2");
  const std::string documentHex = toHex(templateText());
  EXPECT_EQ(host->call(request(2, "signApproval", json::array({pemOf(signer.get())}))), "6");
  EXPECT_EQ(host->call(request(3, "signReceipt", json::array({5, documentHex}))), "6");
  EXPECT_EQ(host->call(request(4, "signApproval", json::array({nullptr, documentHex}))), "6");
  // A certificate the user did not choose for this page, well-formed or not.
  EXPECT_EQ(host->call(request(5, "signApproval", json::array({pemOf(signer.get()), documentHex}))), "8");
  EXPECT_EQ(host->call(request(6, "signApproval", json::array({"not a certificate", "zz"}))), "8");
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

TEST_F(HostProtocol, ConsentIsBoundToTheOriginTheCertificateWasChosenFor) {
  const std::optional<std::string> chosen = chooseCertificate(1, kOrigin, kChooseFirstRow);
  ASSERT_TRUE(chosen.has_value());
  ASSERT_EQ(chosen->substr(0, 2), "0|");
  const std::string certificateText = chosen->substr(2);
  EXPECT_EQ(certificateText, pemOf(signer.get()));
  const std::string documentHex = toHex(templateText());

  const std::optional<std::string> signedHere =
      host->call(request(2, "signApproval", json::array({certificateText, documentHex})));
  ASSERT_TRUE(signedHere.has_value());
  ASSERT_EQ(signedHere->substr(0, 2), "0|");
  std::string signedXml;
  ASSERT_TRUE(fromHex(signedHere->substr(2), signedXml));
  EXPECT_TRUE(verifiedByXmlsec(signedXml, certificateText, root));

  EXPECT_EQ(host->call(request(3, "signApproval", json::array({certificateText, documentHex}), kOtherOrigin)), "8");
  // A Cancel changes no earlier choice.
  EXPECT_EQ(chooseCertificate(4, kOrigin, "Escape"), "8");
  EXPECT_EQ(host->call(request(5, "signReceipt", json::array({certificateText, documentHex}))).value_or("").substr(0, 2),
            "0|");
}

TEST_F(HostProtocol, LargeDocumentGoesInAndComesBackInParts) {
  const std::optional<std::string> chosen = chooseCertificate(1, kOtherOrigin, kChooseFirstRow);
  ASSERT_TRUE(chosen.has_value() && chosen->size() > 2);
  TemplateParts parts;
  parts.afterSignedInfo = "<ds:Object Id=\"skan\">" + std::string(10u << 20, 'Q') + "</ds:Object>";
  const std::optional<std::string> answer = host->call(
      request(2, "signApproval", json::array({chosen->substr(2), toHex(templateText(parts))}), kOtherOrigin), 4u << 20);
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->substr(0, 2), "0|");
  std::string signedXml;
  ASSERT_TRUE(fromHex(answer->substr(2), signedXml));
  EXPECT_NE(signedXml.find(std::string(10u << 20, 'Q')), std::string::npos);
  EXPECT_TRUE(verifiedByXmlsec(signedXml, chosen->substr(2), root));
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
