// A store holding one signer whose key the test chooses, the real plugin, and ovrel-verify.
#pragma once

#include <cstdlib>

#include "embedded_plugin.h"
#include "engine_fixture.h"
#include "page_actions.h"

class PluginSigner : public TemporaryStore {
 protected:
  // A certificate for `key` from the store's authority, put into the store with the key.
  void useSigner(EVP_PKEY* key) {
    signer = makeCertificate({{{"C", "PL"}, {"CN", "Algorytm"}}, {0x2A}}, key, authority.get(), sharedRsaKey(2048, 1));
    addCertificate("0001-signer", signer.get());
    addKey("0001-signer", key);
    std::string error;
    ASSERT_TRUE(plugin.open(OVREL_PLUGIN_PATH, error)) << error;
  }

  void TearDown() override {
    plugin.close();
    TemporaryStore::TearDown();
  }

  Answer signApproval(const std::string& templateText) {
    return parseAnswer(plugin.sign(pemOf(signer.get()), toHex(templateText)));
  }

  // ovrel-verify finds the signature sound, at a baseline level unless it is RSA-SHA1.
  bool passesValidation(const std::string& signedXml) {
    writeFile(root / "authority.pem", pemOf(authority.get()));
    writeFile(root / "checked.xml", signedXml);
    const std::string command = std::string("python3 ") + OVREL_SOURCE_DIR + "/tests/support/validated.py " + OVREL_VERIFY +
                                " " + (root / "checked.xml").string() + " " + (root / "authority.pem").string() + " >&2";
    return std::system(command.c_str()) == 0;
  }

  X509Ptr signer;
  EmbeddedPlugin plugin;
};
