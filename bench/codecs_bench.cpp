// Throughput of the transport codecs beside memcpy of the same bytes, the limit here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "encoding/base64_codec.h"
#include "encoding/hex_codec.h"

namespace {

// The fixed seed gives every benchmark of the same length the same bytes. Each 32-bit draw is cut
// to its low byte.
std::vector<unsigned char> randomBytes(std::size_t length) {
  std::mt19937 random(42);
  std::vector<unsigned char> data(length);
  for (auto& byte : data) byte = static_cast<unsigned char>(random());
  return data;
}

// Bytes processed counts the binary side only, even for decoders whose input is 2 times (hex) or
// about 4/3 (Base64) larger, so every codec compares directly with Memcpy.
void setBytes(benchmark::State& state, std::size_t bytesPerIteration) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytesPerIteration));
}

// This is the baseline: DoNotOptimize and ClobberMemory keep the copy from being dropped as an
// unused store.
void Memcpy(benchmark::State& state) {
  const auto data = randomBytes(static_cast<std::size_t>(state.range(0)));
  std::vector<unsigned char> copy(data.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), data.data(), data.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, data.size());
}

// hexEncode allocates its output each time and it is freed with std::free, so allocator cost is
// part of this measurement, unlike HexEncodeInto.
void HexEncode(benchmark::State& state) {
  const auto data = randomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    char* text = nullptr;
    hexEncode(data.data(), data.size(), &text);
    benchmark::DoNotOptimize(text);
    std::free(text);
  }
  setBytes(state, data.size());
}

// The hex text is made once outside the loop; each iteration decodes it into a fresh buffer that
// hexDecode allocates and the loop frees.
void HexDecode(benchmark::State& state) {
  const auto data = randomBytes(static_cast<std::size_t>(state.range(0)));
  char* text = nullptr;
  hexEncode(data.data(), data.size(), &text);
  for (auto _ : state) {
    unsigned char* bytes = nullptr;
    std::size_t length = 0;
    hexDecode(text, &bytes, &length, 1);
    benchmark::DoNotOptimize(bytes);
    std::free(bytes);
  }
  std::free(text);
  setBytes(state, data.size());
}

void Base64Encode(benchmark::State& state) {
  const auto data = randomBytes(static_cast<std::size_t>(state.range(0)));
  // The output buffer is sized once, so the loop times encoding alone, using the PEM_CERTIFICATE
  // mode that certificatePemText uses.
  std::string text(base64EncodedLength(data.size(), PEM_CERTIFICATE), '\0');
  for (auto _ : state) {
    // This is reset to the full buffer size before every call, because the call receives its
    // address.
    std::size_t length = text.size();
    base64Encode(data.data(), data.size(), text.data(), &length, PEM_CERTIFICATE);
    benchmark::DoNotOptimize(text.data());
  }
  setBytes(state, data.size());
}

void Base64Decode(benchmark::State& state) {
  const auto data = randomBytes(static_cast<std::size_t>(state.range(0)));
  const std::string text = base64EncodeToString(data.data(), data.size(), PEM_CERTIFICATE);
  // One byte more than the text length is ample, since Base64 yields at most 3 bytes per 4
  // characters.
  std::vector<unsigned char> bytes(text.size() + 1);
  for (auto _ : state) {
    std::size_t length = bytes.size();
    base64Decode(text.c_str(), text.size(), bytes.data(), &length, PEM_CERTIFICATE);
    benchmark::DoNotOptimize(bytes.data());
  }
  setBytes(state, data.size());
}

}  // namespace

// Sizes are 1 KiB, 1 MiB and 10 MiB (10 << 20 = 10,485,760 bytes). Registration order is the run
// order, so HexEncodeInto and HexDecodeStrict run between HexEncode and HexDecode.
BENCHMARK(Memcpy)->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20);
BENCHMARK(HexEncode)->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20);
// The engine's own use: into memory already there, the page's text checked digit by digit.
void HexEncodeInto(benchmark::State& state) {
  const auto data = randomBytes(static_cast<std::size_t>(state.range(0)));
  // The caller's buffer holds exactly two characters per byte with no terminator, and is reused
  // across iterations without any allocation.
  std::vector<char> text(2 * data.size());
  for (auto _ : state) {
    hexEncodeInto(data.data(), data.size(), text.data());
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, data.size());
}

void HexDecodeStrict(benchmark::State& state) {
  const auto data = randomBytes(static_cast<std::size_t>(state.range(0)));
  // The text carries no terminator, so its length is passed to hexDecodeStrict explicitly.
  std::vector<char> text(2 * data.size());
  hexEncodeInto(data.data(), data.size(), text.data());
  std::vector<unsigned char> bytes(data.size());
  for (auto _ : state) {
    if (!hexDecodeStrict(text.data(), text.size(), bytes.data())) state.SkipWithError("not hex");
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, data.size());
}

BENCHMARK(HexEncodeInto)->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20);
BENCHMARK(HexDecodeStrict)->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20);
BENCHMARK(HexDecode)->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20);
BENCHMARK(Base64Encode)->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20);
BENCHMARK(Base64Decode)->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20);
