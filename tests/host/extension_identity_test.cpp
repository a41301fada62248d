// The host answers exactly the extension that extension/manifest.json describes: Chromium's
// id follows from the public key the manifest pins, Firefox's is the manifest's gecko id.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "host/extension_identity.h"

namespace {

TEST(ExtensionIdentity, TheHostsIdsAreTheManifests) {
  std::ifstream in(std::string(OVREL_SOURCE_DIR) + "/extension/manifest.json");
  const nlohmann::json manifest = nlohmann::json::parse(in);
  const std::string key = manifest.at("key");
  std::string der(key.size(), '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                     reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()));
  ASSERT_GT(length, 0);
  der.resize(static_cast<std::size_t>(length) - std::count(key.end() - 2, key.end(), '='));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  ASSERT_EQ(EVP_Digest(der.data(), der.size(), digest, &digestLength, EVP_sha256(), nullptr), 1);
  std::string id;
  for (int i = 0; i < 16; ++i) {
    id += static_cast<char>('a' + (digest[i] >> 4));
    id += static_cast<char>('a' + (digest[i] & 0x0F));
  }
  EXPECT_EQ(id, kChromiumExtensionId);
  EXPECT_EQ(manifest.at("browser_specific_settings").at("gecko").at("id"), kFirefoxExtensionId);
}

}  // namespace
