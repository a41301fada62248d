// A throw-away store holding one signer with a plain key (RSA-2048 unless another is given),
// for the benchmarks.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_pki.h"

// Owns a temporary signer store for one benchmark. Construction makes the directory and points
// OVREL_SIGN_STORE at it. Destruction deletes the whole directory, so each BenchSigner lives for
// one benchmark run.
class BenchSigner {
 public:
  explicit BenchSigner(EVP_PKEY* key = sharedRsaKey(2048)) {
    char pattern[] = "/tmp/ovrel-bench-XXXXXX";
    // mkdtemp fills in the XXXXXX in the local array; root copies the resulting name before the
    // array goes out of scope.
    root = mkdtemp(pattern);
    setenv("OVREL_SIGN_STORE", (root / "MY").c_str(), 1);
    // The fourth argument is a shared RSA-2048 key whatever key was passed, so only the
    // certificate's third argument follows the chosen key.
    certificate = makeCertificate({{{"CN", "Bench Signer"}}}, key, nullptr, sharedRsaKey(2048));
    certificateText = pemOf(certificate.get());
    keyPem = privateKeyPem(key);
    writeFile(root / "MY" / "0001-bench.crt", certificateText);
    writeFile(root / "MY" / "0001-bench.key", keyPem);
  }
  BenchSigner(const BenchSigner&) = delete;
  BenchSigner& operator=(const BenchSigner&) = delete;
  ~BenchSigner() {
    // Errors are swallowed so that destruction never throws.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::filesystem::path root;
  X509Ptr certificate;
  std::string certificateText;
  std::string keyPem;
};
