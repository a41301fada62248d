// The host answers exactly the extension the build's trees describe: Chromium's id follows
// from the public key its manifest pins, Firefox's is its manifest's gecko id.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "host/extension_identity.h"

namespace {

// Reads manifest.json from the named browser's directory under OVREL_EXTENSION_DIR; a missing or
// malformed file makes the parse throw, which fails the test.
nlohmann::json manifestOf(const char* browser) {
  std::ifstream in(std::string(OVREL_EXTENSION_DIR) + "/" + browser + "/manifest.json");
  return nlohmann::json::parse(in);
}

TEST(ExtensionIdentity, TheHostsIdsAreTheManifests) {
  const nlohmann::json manifest = manifestOf("chromium");
  const std::string key = manifest.at("key");
  std::string der(key.size(), '\0');
  // EVP_DecodeBlock counts the padding in its output, so its length is always a multiple of three
  // and may end in zero bytes that are no part of the key.
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                     reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()));
  ASSERT_GT(length, 0);
  // Drops one byte for each '=' among the last two characters: a key ending in "==" that decodes
  // to 294 bytes leaves 292.
  der.resize(static_cast<std::size_t>(length) - std::count(key.end() - 2, key.end(), '='));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  ASSERT_EQ(EVP_Digest(der.data(), der.size(), digest, &digestLength, EVP_sha256(), nullptr), 1);
  std::string id;
  // The id is the first 16 digest bytes, each nibble written as a letter from 'a' to 'p': byte
  // 0x3F gives "dp".
  for (int i = 0; i < 16; ++i) {
    id += static_cast<char>('a' + (digest[i] >> 4));
    id += static_cast<char>('a' + (digest[i] & 0x0F));
  }
  EXPECT_EQ(id, kChromiumExtensionId);
  EXPECT_EQ(manifestOf("firefox").at("browser_specific_settings").at("gecko").at("id"), kFirefoxExtensionId);
}

// Each browser's manifest holds only what that browser reads, so neither warns.
TEST(ExtensionIdentity, EachBrowserHasAManifestOfItsOwn) {
  const nlohmann::json chromium = manifestOf("chromium");
  const nlohmann::json firefox = manifestOf("firefox");
  // Chromium starts a service worker and holds the pinned key; Firefox runs background scripts and
  // reads the gecko settings instead.
  EXPECT_EQ(chromium.at("background"), nlohmann::json({{"service_worker", "background.js"}}));
  EXPECT_FALSE(chromium.contains("browser_specific_settings"));
  EXPECT_EQ(firefox.at("background"), nlohmann::json({{"scripts", {"background.js"}}}));
  EXPECT_FALSE(firefox.contains("key"));
  for (const nlohmann::json& manifest : {chromium, firefox}) {
    EXPECT_EQ(manifest.at("version"), OVREL_VERSION);
    EXPECT_EQ(manifest.at("content_scripts").at(0).at("matches"), nlohmann::json({"https://*/*"}));
  }
  EXPECT_EQ(manifestOf("chromium-development").at("content_scripts").at(0).at("matches").size(), 3u);
}

}  // namespace
