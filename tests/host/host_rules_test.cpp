// The host's rules without a display: the served-origin rule, and the dispatcher and session as
// the real host runs them, with stand-in windows that a test scripts (and whose "open" time runs
// what the test feeds, as a window's own event loop runs the host's work). The browser tests
// check the same with the real windows.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "enveloped_template.h"
#include "host/host_session.h"
#include "host/request_dispatcher.h"
#include "host/served_origin.h"
#include "page_actions.h"
#include "stand_in_host_windows.h"
#include "temporary_store.h"

namespace {

using nlohmann::json;

struct OriginCase {
  const char* origin;
  bool served;
};

void PrintTo(const OriginCase& c, std::ostream* os) { *os << '"' << c.origin << '"'; }

class ServedOrigins : public testing::TestWithParam<OriginCase> {};

TEST_P(ServedOrigins, AsTheBrowserWritesThem) { EXPECT_EQ(isServedOrigin(GetParam().origin), GetParam().served); }

INSTANTIATE_TEST_SUITE_P(
    Table, ServedOrigins,
    testing::Values(OriginCase{"https://urzad.example", true}, OriginCase{"https://xn--d-0ga.pl:8443", true},
                    OriginCase{"http://localhost:8080", true}, OriginCase{"http://127.0.0.1", true},
                    OriginCase{"http://urzad.example", false}, OriginCase{"https://urzad.example/", false},
                    OriginCase{"https://user@urzad.example", false}, OriginCase{"https://URZAD.example", false},
                    OriginCase{"https://urzad.example:443", false}, OriginCase{"https://urząd.pl", false},
                    OriginCase{"https://a.example\nhttps://b.example", false}, OriginCase{"null", false},
                    OriginCase{"", false}, OriginCase{"file://", false}));

constexpr const char* kPageA = "https://a.example";
constexpr const char* kPageB = "https://b.example";

class HostRules : public TemporaryStore {
 protected:
  void SetUp() override {
    TemporaryStore::SetUp();
    signer = signerCertificate({{"C", "PL"}, {"CN", "Jan Kowalski"}}, {0x42});
    addCertificate("0001-signer", signer.get());
    addKey("0001-signer", sharedRsaKey(2048));
    certificateText = pemOf(signer.get());
    host.emplace(written);  // its windows bound after the store's own prompt
  }

  void TearDown() override {
    host.reset();
    TemporaryStore::TearDown();
  }

  // The page a request comes from: its origin and its tab (one document each).
  static json request(int id, const char* method, const char* origin, int tab, json args = json::array()) {
    return {{"id", id}, {"method", method}, {"args", std::move(args)}, {"origin", origin}, {"tab", tab},
            {"document", "doc-" + std::to_string(tab)}};
  }
  json signing(int id, const char* origin, int tab) const {
    return request(id, "signApproval", origin, tab, {certificateText, toHex(kEnvelopedTemplate)});
  }

  void send(const json& message) { host->dispatcher.receive(message.dump()); }

  // The answer text or "error: …" the host wrote for `id`; empty when none yet.
  std::string outcome(int id) const {
    for (const json& frame : written) {
      if (frame.value("id", json()) != id) continue;
      if (frame.contains("error")) return "error: " + frame["error"].get<std::string>();
      if (frame.contains("answer")) return frame["answer"].get<std::string>();
      if (frame.contains("data") && frame.value("part", -1) == 0) return frame["data"].get<std::string>().substr(0, 2);
    }
    return {};
  }

  // Ids in the order their answers were written.
  std::vector<int> answerOrder() const {
    std::vector<int> ids;
    for (const json& frame : written) {
      if (frame.contains("id") && frame["id"].is_number() && frame.value("part", 0) == 0) ids.push_back(frame["id"]);
    }
    return ids;
  }

  // The host as its loop makes it, with the stand-in windows; what it writes goes to `written`.
  struct Host {
    explicit Host(std::vector<json>& written)
        : dispatcher(session, [&written](const std::string& frame) { written.push_back(json::parse(frame)); }) {}
    StandInHostWindows windows;
    HostSession session{windows};
    RequestDispatcher dispatcher;
  };

  X509Ptr signer;
  std::string certificateText;
  std::vector<json> written;
  std::optional<Host> host;
  StandInHostWindows& windows() { return host->windows; }
  void signWhileTheConfirmationIsOpen(const std::function<void()>& duringIt);
};

TEST_F(HostRules, AChoiceThenASignatureConfirmedForThatPageAlone) {
  windows().choices = {0};
  windows().confirmations = {true};
  send(signing(1, kPageA, 1));
  EXPECT_EQ(outcome(1), "8") << "no certificate chosen in the page yet";
  send(request(2, "getCertificate", kPageA, 1));
  EXPECT_EQ(outcome(2), "0|" + certificateText);
  send(signing(3, kPageB, 2));
  EXPECT_EQ(outcome(3), "8") << "chosen in another page";
  send(signing(4, kPageA, 1));
  EXPECT_EQ(outcome(4).substr(0, 2), "0|");
  EXPECT_EQ(windows().shown, (std::vector<std::string>{"choice https://a.example", "confirm https://a.example"}));
}

TEST_F(HostRules, RefusedBeforeAnyWindow) {
  send(request(1, "getCertificate", "http://a.example", 1));
  json untagged = request(3, "getCertificate", kPageA, 1);
  untagged.erase("document");
  send(untagged);
  EXPECT_EQ(outcome(1), "error: the page's origin is not served");
  EXPECT_EQ(outcome(3), "error: the request names no tab and document");
  EXPECT_TRUE(windows().shown.empty());
}

// Page A chooses its certificate (request 1), then signs (request 2); while that signature's
// confirmation is open, `duringIt` runs, as the window's own event loop would run what comes.
// Every later window answers yes.
void HostRules::signWhileTheConfirmationIsOpen(const std::function<void()>& duringIt) {
  windows().choices.assign(20, 0);
  windows().confirmations.assign(20, true);
  send(request(1, "getCertificate", kPageA, 1));
  windows().whileOpen = [this, duringIt] {
    windows().whileOpen = nullptr;
    duringIt();
  };
  send(signing(2, kPageA, 1));
}

// While a window is open, the version is answered at once and requests that need the user wait
// in their page's line; pages are then served in turns, one request of each at a time.
TEST_F(HostRules, PagesServedInTurnsWhileTheVersionIsAnsweredAtOnce) {
  signWhileTheConfirmationIsOpen([this] {
    send(request(10, "getVersion", kPageB, 2));
    EXPECT_FALSE(outcome(10).empty()) << "the version waits for no window";
    for (int id : {11, 12, 13}) send(signing(id, kPageA, 1));
    send(request(20, "getCertificate", kPageB, 2));
  });
  EXPECT_EQ(answerOrder(), (std::vector<int>{1, 10, 2, 11, 20, 12, 13}));
  EXPECT_EQ(outcome(20), "0|" + certificateText);
}

TEST_F(HostRules, APageLineHoldsSixteenAndOneChoice) {
  signWhileTheConfirmationIsOpen([this] {
    for (int id = 100; id < 117; ++id) send(signing(id, kPageA, 1));
    send(request(200, "getCertificate", kPageB, 2));
    send(request(201, "getCertificate", kPageB, 2));
  });
  EXPECT_EQ(outcome(116), "error: too many requests of this page wait for the user");
  EXPECT_EQ(outcome(201), "error: a certificate choice is already open for this page");
  EXPECT_EQ(outcome(115).substr(0, 2), "0|");
}

// A page that goes takes its open window, its waiting requests and its choice with it.
TEST_F(HostRules, APageThatGoesTakesItsWindowLineAndChoice) {
  signWhileTheConfirmationIsOpen([this] {
    send(signing(3, kPageA, 1));
    send(request(4, "getVersion", kPageA, 1));
    send({{"pageGone", {{"tab", 1}, {"document", "doc-1"}}}});
  });
  EXPECT_EQ(windows().closed, 1);
  EXPECT_EQ(outcome(2), "error: cancelled: the page has gone");
  EXPECT_EQ(outcome(3), "error: cancelled: the page has gone");
  send(signing(5, kPageA, 1));
  EXPECT_EQ(outcome(5), "8") << "its choice is forgotten";
}

TEST_F(HostRules, ACancelledRequestIsAnsweredAndNeverShown) {
  signWhileTheConfirmationIsOpen([this] {
    send(signing(3, kPageA, 1));
    send({{"cancel", 3}});
  });
  EXPECT_EQ(outcome(3), "error: cancelled: the page has gone");
  EXPECT_EQ(outcome(2).substr(0, 2), "0|");
  EXPECT_EQ(windows().shown.size(), 2u);
}
struct GreetingCase {
  const char* name;
  int protocol;
  const char* error;  // null: served
};

void PrintTo(const GreetingCase& c, std::ostream* os) { *os << c.name; }

class Greetings : public HostRules, public testing::WithParamInterface<GreetingCase> {};

TEST_P(Greetings, TheHostAnswersWithItsVersionAndServesTheProtocolsItSpeaks) {
  send({{"hello", {{"version", "9.9.9.9"}, {"protocol", GetParam().protocol}}}});
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0]["hello"]["protocol"], 2);
  EXPECT_TRUE(written[0]["hello"]["version"].is_string());
  send(request(1, "getVersion", kPageA, 1));
  if (GetParam().error == nullptr) {
    EXPECT_EQ(outcome(1).find("error"), std::string::npos) << outcome(1);
  } else {
    EXPECT_NE(outcome(1).find(GetParam().error), std::string::npos) << outcome(1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Greetings,
    testing::Values(GreetingCase{"Current", 2, nullptr}, GreetingCase{"BeforeTheGreeting", 1, nullptr},
                    GreetingCase{"NewerExtension", 3, "older than the Ovrel Sign extension 9.9.9.9 needs: update the program"},
                    GreetingCase{"OlderExtension", 0, "the Ovrel Sign extension 9.9.9.9 is older than"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
