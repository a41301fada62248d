// One signature through the store, the platform layer and the key file, beside a bare
// OpenSSL signature of the same bytes with the same key.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_signer.h"
#include "certs/sign_with_certificate.h"

namespace {

const std::vector<unsigned char> kSignedInfo(1024, 'x');

void SignWithCertificateRsa2048(benchmark::State& state) {
  BenchSigner store;
  std::vector<unsigned char> signature;
  for (auto _ : state) {
    if (signWithCertificate(CryptoContext::process(), store.certificateText.c_str(), kSignedInfo.data(),
                            kSignedInfo.size(), signature) != 0) {
      state.SkipWithError("signing failed");
      break;
    }
    benchmark::DoNotOptimize(signature.data());
  }
}

void EvpDigestSignRsa2048(benchmark::State& state) {
  EVP_PKEY* key = sharedRsaKey(2048);
  std::vector<unsigned char> signature(256);
  for (auto _ : state) {
    EvpMdCtxPtr context(EVP_MD_CTX_new());
    std::size_t length = signature.size();
    EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, key);
    EVP_DigestSign(context.get(), signature.data(), &length, kSignedInfo.data(), kSignedInfo.size());
    benchmark::DoNotOptimize(signature.data());
  }
}

}  // namespace

BENCHMARK(SignWithCertificateRsa2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(EvpDigestSignRsa2048)->Unit(benchmark::kMicrosecond);
