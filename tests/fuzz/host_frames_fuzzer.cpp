// A byte stream as a browser sends it to the native messaging host: cut into frames by their
// length prefixes and served by the host's own dispatcher and session. Only the windows are
// stand-ins (the dialog boundary): each choice takes the first certificate of a store that
// holds a test signer, and each signature is confirmed (more windows than an input opens), so
// fuzzed documents reach the engine. That signer's certificate text, which the fuzzer cannot guess, is written "CERT" in
// the input. Every frame the host writes must be one a browser takes: JSON with an id, at most
// 1 MiB.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/native_frames.h"
#include "host/request_dispatcher.h"
#include "stand_in_host_windows.h"
#include "test_pki.h"

namespace {

constexpr std::size_t kWindowsPerInput = 64;
std::string quotedCertificate;  // the test signer's certificate text as a JSON string

// The frame with each "CERT" standing for the signer's certificate text.
std::string withCertificate(std::string frame) {
  static const std::string kPlaceholder = "\"CERT\"";
  for (std::size_t at = 0; (at = frame.find(kPlaceholder, at)) != std::string::npos; at += quotedCertificate.size()) {
    frame.replace(at, kPlaceholder.size(), quotedCertificate);
  }
  return frame;
}

void checkWritten(const std::string& frame) {
  if (frame.size() > kMaxAnswerFrame) __builtin_trap();
  const nlohmann::json written = nlohmann::json::parse(frame, nullptr, false);
  if (!written.is_object() || !written.contains("id")) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/ovrel-fuzz-XXXXXX";
  const std::filesystem::path store = std::filesystem::path(mkdtemp(pattern)) / "MY";
  std::filesystem::create_directories(store);
  setenv("OVREL_SIGN_STORE", store.c_str(), 1);
  X509Ptr certificate = makeCertificate({{{"C", "PL"}, {"CN", "Fuzz Signer"}}}, sharedRsaKey(2048), nullptr, sharedRsaKey(2048));
  writeFile(store / "0001-fuzz.crt", pemOf(certificate.get()));
  quotedCertificate = nlohmann::json(pemOf(certificate.get())).dump();
  writeFile(store / "0001-fuzz.key", privateKeyPem(sharedRsaKey(2048)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StandInHostWindows windows;
  windows.choices.assign(kWindowsPerInput, 0);
  windows.confirmations.assign(kWindowsPerInput, true);
  HostSession session(windows);
  RequestDispatcher dispatcher(session, checkWritten);
  // Each frame: a 32-bit length (little-endian, as the browsers write it here), then at most
  // that many of the bytes that follow.
  while (size >= 4) {
    uint32_t length = 0;
    std::memcpy(&length, data, sizeof length);
    data += 4;
    size -= 4;
    const std::size_t taken = std::min<std::size_t>(length, size);
    dispatcher.receive(withCertificate(std::string(reinterpret_cast<const char*>(data), taken)));
    data += taken;
    size -= taken;
  }
  return 0;
}
