#include "softhsm_token.h"

#include <cstdlib>
#include <fstream>

namespace {
constexpr char kSoftHsmModule[] = "/usr/lib/softhsm/libsofthsm2.so";
}

bool SoftHsmToken::run(const std::string& command) const {
  return std::system((command + " >>" + (root / "softhsm.log").string() + " 2>&1").c_str()) == 0;
}

bool SoftHsmToken::create(const std::filesystem::path& directory, const std::string& tokenLabel) {
  root = directory;
  label = tokenLabel;
  std::filesystem::create_directories(root / "tokens");
  std::ofstream(root / "softhsm2.conf") << "directories.tokendir = " << (root / "tokens").string()
                                        << "\nobjectstore.backend = file\nlog.level = ERROR\n";
  setenv("SOFTHSM2_CONF", (root / "softhsm2.conf").c_str(), 1);
  return run("softhsm2-util --init-token --free --label " + label + " --so-pin 12345678 --pin " + kUserPin);
}

bool SoftHsmToken::put(X509* certificate, EVP_PKEY* key, const std::string& id) {
  const std::filesystem::path certificateFile = root / ("certificate-" + id + ".der");
  writeFile(certificateFile, derOf(certificate));
  if (key != nullptr) {
    const std::filesystem::path keyFile = root / ("key-" + id + ".pem");
    writeFile(keyFile, privateKeyPem(key));
    if (!run("softhsm2-util --import " + keyFile.string() + " --token " + label + " --label key-" + id + " --id " + id +
             " --pin " + kUserPin)) {
      return false;
    }
  }
  return run(std::string("pkcs11-tool --module ") + kSoftHsmModule + " --token-label " + label + " --login --pin " +
             kUserPin + " --write-object " + certificateFile.string() + " --type cert --id " + id +
             " --label certificate-" + id);
}
