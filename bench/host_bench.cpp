// The native messaging host's intake of a signing request as a browser sends it (the real host
// binary, frames on pipes, large requests in parts, JSON both ways) beside the signing itself
// through the plugin's script method, at 1 KB and 10 MB. Every signature through the host waits
// for the user's confirmation, which no benchmark should time: the host's part is measured
// with a request it answers at once (8, no certificate chosen in the page) after reading all
// of it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_signer.h"
#include "bench_templates.h"
#include "embedded_plugin.h"
#include "host/answer_frames.h"
#include "host_process.h"
#include "page_actions.h"

namespace {

using nlohmann::json;

void HostRequestIntake(benchmark::State& state) {
  BenchSigner store;
  HostProcess host(OVREL_SIGN_HOST);
  const std::string documentHex = toHex(signatureTemplate(static_cast<std::size_t>(state.range(0)), false));
  int id = 1;
  const double hostCpuBefore = host.cpuSeconds();
  const long hostFaultsBefore = host.minorFaults();
  for (auto _ : state) {
    const json request = {{"id", id++},  {"method", "signApproval"}, {"args", {store.certificateText, documentHex}},
                          {"origin", "https://urzad.example"}, {"tab", 1}, {"document", "bench"}};
    if (host.call(request, 8u << 20) != "8") {
      state.SkipWithError("the host did not answer the request");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
  // The host's own share: the wall time also holds this process's work as the browser.
  const auto perRequest = [&state](double total) { return benchmark::Counter(total / static_cast<double>(state.iterations())); };
  state.counters["host_cpu_ms"] = perRequest((host.cpuSeconds() - hostCpuBefore) * 1000.0);
  state.counters["host_faults"] = perRequest(static_cast<double>(host.minorFaults() - hostFaultsBefore));
}

// The host writing a signed document's answer as frames, in process: the document's canonical
// text (here a template of that size) made hex part by part, to a sink that keeps only the count.
void HostAnswerFrames(benchmark::State& state) {
  const std::string document = signatureTemplate(static_cast<std::size_t>(state.range(0)), false);
  std::size_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    HostAnswer answer{"0|", {}};
    answer.signedDocument.write(document);
    state.ResumeTiming();
    writeAnswerFrames(1, answer, [&written](const std::string& frame) { written += frame.size(); });
  }
  benchmark::DoNotOptimize(written);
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

BENCHMARK(HostRequestIntake)->Arg(1 << 10)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(HostAnswerFrames)->Arg(1 << 10)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(SignThroughThePlugin)->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
