// A signing through the native messaging host as a browser drives it (the real host binary,
// frames on pipes, large requests and answers in parts) beside the same signing through the
// plugin's script method, at 1 KB and 10 MB. The host needs the certificate chosen in its
// dialog once: run under an X display with xdotool (xvfb-run).
#include <benchmark/benchmark.h>

#include <string>

#include "bench_signer.h"
#include "bench_templates.h"
#include "dialog_answer.h"
#include "embedded_plugin.h"
#include "host_process.h"
#include "page_actions.h"

namespace {

using nlohmann::json;

constexpr char kOrigin[] = "https://urzad.example";

void SignThroughTheHost(benchmark::State& state) {
  BenchSigner store;
  HostProcess host(OVREL_SIGN_HOST);
  host.sendMessage({{"id", 0}, {"method", "getCertificate"}, {"args", json::array()}, {"origin", kOrigin}});
  if (!answerCertificateDialog(kChooseFirstRow)) {
    state.SkipWithError("no certificate dialog: run under xvfb-run with xdotool");
    return;
  }
  const std::optional<std::string> chosen = host.answer(0);
  if (!chosen || chosen->rfind("0|", 0) != 0) {
    state.SkipWithError("no certificate chosen");
    return;
  }
  const std::string documentHex = toHex(signatureTemplate(static_cast<std::size_t>(state.range(0)), false));
  int id = 1;
  for (auto _ : state) {
    const json request = {{"id", id++}, {"method", "signApproval"}, {"args", {chosen->substr(2), documentHex}},
                          {"origin", kOrigin}};
    const std::optional<std::string> answer = host.call(request, 8u << 20);
    if (!answer || answer->rfind("0|", 0) != 0) {
      state.SkipWithError("signing through the host failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}

void SignThroughThePlugin(benchmark::State& state) {
  BenchSigner store;
  std::string error;
  EmbeddedPlugin plugin;
  if (!plugin.open(OVREL_PLUGIN_PATH, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string documentHex = toHex(signatureTemplate(static_cast<std::size_t>(state.range(0)), false));
  for (auto _ : state) {
    if (plugin.sign(store.certificateText, documentHex).rfind("0|", 0) != 0) {
      state.SkipWithError("signing through the plugin failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
  plugin.close();
}

}  // namespace

BENCHMARK(SignThroughTheHost)->Arg(1 << 10)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(SignThroughThePlugin)->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
