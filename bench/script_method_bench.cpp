// The whole script-method path as a browser takes it: the real plugin library, its
// scripting object, signApproval with a hex template, the answer in browser memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "page_actions.h"
#include "embedded_plugin.h"
#include "test_pki.h"

namespace {

const std::string kTemplate =
    "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
    "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
    "<ds:Reference URI=\"\"><ds:Transforms><ds:Transform "
    "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></ds:Transforms>"
    "<ds:DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
    "<ds:DigestValue>2jmj7l5rSw0yVb/vlWAYkK/YBwk=</ds:DigestValue></ds:Reference></ds:SignedInfo>"
    "<ds:Object><faktura>Pozycja 1</faktura></ds:Object></ds:Signature>";

void SignApprovalThroughThePlugin(benchmark::State& state) {
  char pattern[] = "/tmp/ovrel-bench-XXXXXX";
  const std::filesystem::path root = mkdtemp(pattern);
  setenv("OVREL_SIGN_STORE", (root / "MY").c_str(), 1);
  X509Ptr certificate = makeCertificate({{{"CN", "Bench Signer"}}}, sharedRsaKey(2048), nullptr, sharedRsaKey(2048));
  const std::string certificateText = pemOf(certificate.get());
  writeFile(root / "MY" / "0001-bench.crt", certificateText);
  writeFile(root / "MY" / "0001-bench.key", privateKeyPem(sharedRsaKey(2048)));

  std::string error;
  EmbeddedPlugin plugin;
  if (!plugin.open(OVREL_PLUGIN_PATH, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string documentHex = toHex(kTemplate);
  for (auto _ : state) {
    std::string answer;
    plugin.session->call([&](nsIXadesSigner& s, char** a) { return s.signApproval(certificateText.c_str(), documentHex.c_str(), a); },
                  answer);
    if (answer.rfind("0|", 0) != 0) {
      state.SkipWithError(("answer " + answer).c_str());
      break;
    }
  }
  plugin.close();
  std::filesystem::remove_all(root);
}

}  // namespace

BENCHMARK(SignApprovalThroughThePlugin)->Unit(benchmark::kMillisecond);
