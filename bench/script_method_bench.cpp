// The whole script-method path as a browser takes it: the real plugin library, its
// scripting object, signApproval with a hex template, the answer in browser memory.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_signer.h"
#include "embedded_plugin.h"
#include "enveloped_template.h"
#include "page_actions.h"

namespace {

void SignApprovalThroughThePlugin(benchmark::State& state) {
  const BenchSigner signer;
  const std::string& certificateText = signer.certificateText;

  std::string error;
  EmbeddedPlugin plugin;
  if (!plugin.open(OVREL_PLUGIN_PATH, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string documentHex = toHex(kEnvelopedTemplate);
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
}

}  // namespace

BENCHMARK(SignApprovalThroughThePlugin)->Unit(benchmark::kMillisecond);
