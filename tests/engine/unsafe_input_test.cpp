// A page's template never makes the plugin read a file, open a connection, use unbounded
// memory, or talk on the console; and the host's own use of libxml2 is left as it was.
#include <arpa/inet.h>
#include <fcntl.h>
#include <libxml/xmlerror.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "engine/libxml_handles.h"
#include "engine_fixture.h"

namespace {

// Watches a file for any opening or reading, and a port on the loopback for connections.
class Canaries {
 public:
  // The canary file holds an entity and an attribute declaration, so a template could gain content
  // from it only by reading it. The zeroed address asks for port 0, so the kernel picks the port,
  // which is then read back into url.
  explicit Canaries(const std::filesystem::path& directory) : file(directory / "canary.dtd") {
    std::ofstream(file) << "<!ENTITY secret \"from the canary\">\n<!ATTLIST ds:SignedInfo Id ID #IMPLIED>\n";
    watch = inotify_init1(IN_NONBLOCK);
    // The watch is added after the temporary stream writing the file has closed, so the test's own
    // write raises no event; any later event comes from the code under test.
    inotify_add_watch(watch, file.c_str(), IN_OPEN | IN_ACCESS);
    listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // With a backlog, a connection attempt is queued by the kernel even though nothing accepts
    // during the test, so connected() can still see it in TearDown.
    listen(listener, 4);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/canary.dtd";
  }
  ~Canaries() {
    close(watch);
    close(listener);
  }

  // The descriptor is non-blocking, so with no event queued the read fails at once instead of
  // waiting; any event at all counts as touched.
  bool fileTouched() {
    char events[4096];
    return read(watch, events, sizeof events) > 0;
  }
  bool connected() {
    const int connection = accept(listener, nullptr, nullptr);
    if (connection >= 0) close(connection);
    return connection >= 0;
  }

  std::filesystem::path file;
  std::string url;

 private:
  int watch;
  int listener;
};

class UnsafeInput : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    canaries = std::make_unique<Canaries>(root);
  }
  // Every test in the fixture ends by checking both canaries, before they are destroyed and the
  // base fixture tears down.
  void TearDown() override {
    EXPECT_FALSE(canaries->fileTouched());
    EXPECT_FALSE(canaries->connected());
    canaries.reset();
    EngineTest::TearDown();
  }

  // The DOCTYPE goes in the template's prolog with ds:Signature as root, and content goes after
  // SignedInfo, so each test varies only those two parts of the template templateText builds.
  std::string withDoctype(const std::string& doctype, const std::string& content = "") {
    TemplateParts parts;
    parts.prolog = "<!DOCTYPE ds:Signature " + doctype + ">";
    parts.afterSignedInfo = content;
    return templateText(parts);
  }

  std::unique_ptr<Canaries> canaries;
};

TEST_F(UnsafeInput, ExternalSubsetsAndEntitiesAreRefused) {
  const std::string fileUrl = "file://" + canaries->file.string();
  // Each location is tried as a file URL, a bare path and an HTTP URL on the canary port. The six
  // forms are an external subset by SYSTEM and by PUBLIC id, an external entity that is used and
  // one merely declared, a parameter entity expanded in the internal subset, and an unparsed
  // entity. Each must give 33, the code these tests expect for a refused template.
  for (const std::string& location : {fileUrl, canaries->file.string(), canaries->url}) {
    EXPECT_EQ(sign(withDoctype("SYSTEM \"" + location + "\"")), 33) << location;
    EXPECT_EQ(sign(withDoctype("PUBLIC \"-//X//Y\" \"" + location + "\"")), 33) << location;
    EXPECT_EQ(sign(withDoctype("[<!ENTITY ext SYSTEM \"" + location + "\">]", "<ds:Object>&ext;</ds:Object>")), 33)
        << location;
    EXPECT_EQ(sign(withDoctype("[<!ENTITY ext SYSTEM \"" + location + "\">]")), 33) << location;
    EXPECT_EQ(sign(withDoctype("[<!ENTITY % ext SYSTEM \"" + location + "\"> %ext;]")), 33) << location;
    EXPECT_EQ(sign(withDoctype("[<!NOTATION n SYSTEM \"x\"><!ENTITY u SYSTEM \"" + location + "\" NDATA n>]")), 33)
        << location;
  }
}

// Attribute declarations still apply, so the default wersja="1.0" shows up in the output, the
// character reference becomes ą and &amp; stays escaped. Adding any entity declaration, even an
// internal one, turns the same template into a refusal.
TEST_F(UnsafeInput, AttributeDeclarationsKeepWorkingEntityDeclarationsAreRefused) {
  const std::string attributes = "<!ATTLIST dokument nr ID #IMPLIED wersja CDATA \"1.0\">";
  std::string xml;
  ASSERT_EQ(sign(withDoctype("[" + attributes + "]", "<ds:Object><dokument nr=\"d1\">Urz&#x0105;d &amp; Miasto</dokument></ds:Object>"),
                 Commitment::ProofOfApproval, xml),
            0);
  EXPECT_NE(xml.find("<dokument nr=\"d1\" wersja=\"1.0\">Urząd &amp; Miasto</dokument>"), std::string::npos);
  EXPECT_EQ(sign(withDoctype("[" + attributes + "<!ENTITY urzad \"Urz&#x0105;d\">]",
                             "<ds:Object><dokument nr=\"d1\">&urzad;</dokument></ds:Object>")),
            33);
}

TEST_F(UnsafeInput, BillionLaughsIsRefusedQuickly) {
  std::string entities = "<!ENTITY l0 \"ha\">";
  // l0 is "ha" and each of l1 to l9 holds ten references to the one before, so &l9; would expand
  // to 10^9 copies, two billion characters; the refusal must come within ten seconds.
  for (int i = 1; i < 10; ++i) {
    std::string references;
    for (int j = 0; j < 10; ++j) references += "&l" + std::to_string(i - 1) + ";";
    entities += "<!ENTITY l" + std::to_string(i) + " \"" + references + "\">";
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sign(withDoctype("[" + entities + "]", "<ds:Object>&l9;</ds:Object>")), 33);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(UnsafeInput, TextNodesOverLibxmlsOwnLimitAreKeptWhole) {
  std::string xml;
  // 10'000'001 characters is one past 10'000'000; the whole run must reach the output, neither cut
  // nor refused.
  ASSERT_EQ(sign(withDoctype("", "<ds:Object>" + std::string(10'000'001, 'x') + "</ds:Object>"),
                 Commitment::ProofOfApproval, xml),
            0);
  EXPECT_NE(xml.find(std::string(10'000'001, 'x') + "</ds:Object>"), std::string::npos);
}

TEST_F(UnsafeInput, NothingReachesTheConsole) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Four different failures: unclosed markup, an external DTD, a Signature outside the XML-DSig
  // namespace (90), and a Reference with an empty URI. None may print anything.
  EXPECT_EQ(sign("<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><unclosed>"), 33);
  EXPECT_EQ(sign(withDoctype("SYSTEM \"" + canaries->file.string() + "\"")), 33);
  EXPECT_EQ(sign("<Signature><SignedInfo/></Signature>"), 90);
  TemplateParts parts;
  parts.references = "<ds:Reference URI=\"\"/>";
  EXPECT_EQ(sign(templateText(parts)), 33);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The host's own libxml2 callbacks; the handler counts messages, so the test can tell whether the
// engine's errors reached it.
int hostMessages = 0;
void hostGenericHandler(void*, const char*, ...) { ++hostMessages; }
xmlParserInputPtr hostLoader(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

TEST_F(UnsafeInput, TheHostsLibxmlSettingsAreRestored) {
  int context = 0;
  xmlSetGenericErrorFunc(&context, hostGenericHandler);
  xmlSetExternalEntityLoader(hostLoader);
  EXPECT_EQ(sign("<broken"), 33);
  EXPECT_EQ(sign(templateText()), 0);
  EXPECT_EQ(xmlGenericError, hostGenericHandler);
  EXPECT_EQ(xmlGenericErrorContext, &context);
  EXPECT_EQ(xmlGetExternalEntityLoader(), hostLoader);
  // Zero shows that the engine's parse errors, from one failing and one succeeding sign, went to
  // its own handler and never to the host's.
  EXPECT_EQ(hostMessages, 0);
  // A parse by the host after signing must still reach the host handler, proving the handler is
  // live and not merely stored.
  xmlFreeDoc(xmlReadMemory("<broken", 7, nullptr, nullptr, 0));
  EXPECT_GT(hostMessages, 0);
  xmlSetGenericErrorFunc(nullptr, nullptr);
}

// Destroying one engine before using another must leave the second one signing and libxml2 still
// parsing afterwards.
TEST(SignEngineLifetime, AnEngineGoingAwayLeavesTheOthersWorking) {
  auto first = std::make_unique<SignEngine>();
  SignEngine second;
  first.reset();
  std::string output;
  EXPECT_EQ(second.completeSignature("x", toHex("<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>").c_str(),
                                     Commitment::ProofOfApproval, output),
            90);
  XmlDocPtr copy(xmlReadMemory("<a/>", 4, nullptr, nullptr, 0));
  EXPECT_NE(copy, nullptr);
}

}  // namespace
