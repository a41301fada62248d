// What may lie in a user's store where a key or a certificate is expected, through the real
// plugin as a page signs: each shape answers its code at once, never aborts, hangs or
// reads without bound.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "embedded_plugin.h"
#include "engine_fixture.h"
#include "page_actions.h"
#include "platform/linux/store_file.h"

namespace {

namespace fs = std::filesystem;

// One shape for the key file's place: `arrange` builds it, and `code` is the answer the signature
// must give.
struct StoreShape {
  const char* name;
  std::function<void(const fs::path& key)> arrange;  // puts something where the key file belongs
  int code;
};

void PrintTo(const StoreShape& c, std::ostream* os) { *os << c.name; }

// Writes `count` bytes of 'A' in 64 KiB blocks, the last one cut short; for example, 70000 bytes
// are written as 65536 + 4464.
void writeBytes(const fs::path& file, std::size_t count) {
  std::ofstream out(file, std::ios::binary);
  const std::string block(1 << 16, 'A');
  for (std::size_t written = 0; written < count; written += block.size()) {
    out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), count - written)));
  }
}

// Every shape answers 34. The LinkToDevZero case gives an endless source, and OversizedFile is one
// byte past kMaxStoreFileBytes.
const StoreShape kShapes[] = {
    {"Directory", [](const fs::path& key) { fs::create_directory(key); }, 34},
    {"Fifo", [](const fs::path& key) { ASSERT_EQ(mkfifo(key.c_str(), 0600), 0); }, 34},
    {"LinkToDevZero", [](const fs::path& key) { fs::create_symlink("/dev/zero", key); }, 34},
    {"DanglingLink", [](const fs::path& key) { fs::create_symlink(key.parent_path() / "nowhere", key); }, 34},
    {"OversizedFile", [](const fs::path& key) { writeBytes(key, kMaxStoreFileBytes + 1); }, 34},
    {"NoKeyAtAll", [](const fs::path&) {}, 34},
    {"AnotherCertificatesKey", [](const fs::path& key) { std::ofstream(key) << privateKeyPem(sharedRsaKey(2048, 1)); }, 34},
};

// SetUp stores only the certificate and no key, so each shape decides what lies at 0001-jan.key.
class StoreShapes : public TemporaryStore, public ::testing::WithParamInterface<StoreShape> {
 protected:
  void SetUp() override {
    TemporaryStore::SetUp();
    signer = signerCertificate({{"CN", "Jan Kowalski"}});
    addCertificate("0001-jan", signer.get());
    std::string error;
    ASSERT_TRUE(plugin.open(OVREL_PLUGIN_PATH, error)) << error;
  }
  void TearDown() override {
    plugin.close();
    TemporaryStore::TearDown();
  }

  int signApproval() {
    const std::string certificateText = pemOf(signer.get());
    const std::string documentHex = toHex(templateText());
    return parseAnswer(plugin.sign(certificateText, documentHex)).code;
  }

  X509Ptr signer;
  EmbeddedPlugin plugin;
};

TEST_P(StoreShapes, WhereTheKeyBelongs) {
  // The key's path sits beside 0001-jan's certificate in the store.
  GetParam().arrange(store / "0001-jan.key");
  EXPECT_EQ(signApproval(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Table, StoreShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreShapes, OversizedCertificateFilesAreNotListed) {
  // 100u << 20 is 104857600 bytes, far past the limit. readStoreFile refuses the file and leaves
  // `data` empty, and 0001-jan still signs with 0.
  writeBytes(store / "0002-huge.crt", 100u << 20);
  addKey("0001-jan", sharedRsaKey(2048));
  std::vector<unsigned char> data;
  EXPECT_FALSE(readStoreFile(store / "0002-huge.crt", data));
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(signApproval(), 0);
}

}  // namespace
