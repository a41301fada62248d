// One signature through the store, the platform layer and the key file, beside a bare
// OpenSSL signature of the same bytes with the same key.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "certs/sign_with_certificate.h"
#include "test_pki.h"

namespace {

// A throw-away store holding one RSA-2048 signer with a plain key.
class BenchStore {
 public:
  BenchStore() {
    char pattern[] = "/tmp/ovrel-bench-XXXXXX";
    root = mkdtemp(pattern);
    setenv("OVREL_SIGN_STORE", (root / "MY").c_str(), 1);
    certificate = makeCertificate({{{"CN", "Bench Signer"}}}, sharedRsaKey(2048), nullptr, sharedRsaKey(2048));
    certificateText = pemOf(certificate.get());
    writeFile(root / "MY" / "0001-bench.crt", certificateText);
    writeFile(root / "MY" / "0001-bench.key", privateKeyPem(sharedRsaKey(2048)));
  }
  ~BenchStore() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::filesystem::path root;
  X509Ptr certificate;
  std::string certificateText;
};

const std::vector<unsigned char> kSignedInfo(1024, 'x');

void SignWithCertificateRsa2048(benchmark::State& state) {
  BenchStore store;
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
