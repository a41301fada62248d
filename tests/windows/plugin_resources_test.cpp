// The Windows plugin's resources as a browser and the dialog read them: the registration in
// the version resource, and the dialog and strings in Polish.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The language every resource is looked up under; with the default sublanguage, each
// FindResourceExW below asks for this exact language.
constexpr WORD kPolish = MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT);

class PluginResources : public ::testing::Test {
 protected:
  // Loads the library only as a data file, so its resources can be read without running any of its
  // code, then copies its whole version resource for VerQueryValueW; a size of zero means there is
  // no version resource, and the asserts stop the test there.
  void SetUp() override {
    module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    DWORD ignored = 0;
    version.resize(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
  }
  void TearDown() override { FreeLibrary(module); }

  // One value from table 040904e4, the pair the Translation entry must name; a key the table lacks
  // gives (missing), which fails even a comparison with empty text, while a value of zero length
  // gives empty text.
  std::wstring text(const std::wstring& key) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(version.data(), (L"\\StringFileInfo\\040904e4\\" + key).c_str(), &value, &length)) {
      return L"(missing)";
    }
    return length == 0 ? std::wstring() : std::wstring(static_cast<const wchar_t*>(value));
  }

  std::wstring path = OVREL_PLUGIN_DLL;
  HMODULE module = nullptr;
  std::vector<BYTE> version;
};

// One block of the version resource: its length, value length, type and key, then its value
// and children, each on a four-byte boundary.
struct VersionBlock {
  // Points at the block's length word; the other fields sit at fixed offsets: value length at 2,
  // type at 4, and the zero-ended wide key from 6.
  const BYTE* start;
  std::wstring key() const { return reinterpret_cast<const wchar_t*>(start + 6); }
  WORD length() const { return *reinterpret_cast<const WORD*>(start); }
  // Skips the key and the value, each padded to four bytes; when the type is 1 the value length
  // counts wide characters, hence the doubling. For the 14-character key StringFileInfo, the key
  // ends at 6 + 2 × 15 = 36, already on a boundary, so with a value length of 0 the children start
  // at 36.
  const BYTE* children() const {
    const std::size_t keyEnd = 6 + 2 * (key().size() + 1);
    const std::size_t valueStart = (keyEnd + 3) & ~std::size_t{3};
    const WORD valueLength = *reinterpret_cast<const WORD*>(start + 2);
    const std::size_t valueBytes = *reinterpret_cast<const WORD*>(start + 4) == 1 ? 2 * valueLength : valueLength;
    return start + ((valueStart + valueBytes + 3) & ~std::size_t{3});
  }
  // Walks the children up to this block's end, stepping by each length rounded up to four bytes; a
  // zero length word ends the walk, since stepping by it would never advance.
  std::vector<VersionBlock> childBlocks() const {
    std::vector<VersionBlock> blocks;
    for (const BYTE* child = children(); child < start + length() && *reinterpret_cast<const WORD*>(child) != 0;
         child += (*reinterpret_cast<const WORD*>(child) + 3) & ~3) {
      blocks.push_back({child});
    }
    return blocks;
  }
};

TEST_F(PluginResources, TheVersionResourceCarriesTheRegistration) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // The fixed part must agree with the text versions below: 0x00010000 and 0x00000002 are the two
  // halves of 1, 0, 0, 2.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000002u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000002u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, 0x4u);
  EXPECT_EQ(fixed->dwFileType, 0x2u);
  EXPECT_EQ(fixed->dwFileSubtype, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(version.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  // One language and code page pair, two words: 0x0409 and 0x04E4 spell the 040904e4 table that
  // text() reads.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04E4);

  EXPECT_EQ(text(L"MIMEType"), L"application/ovrel-sign-plugin");
  EXPECT_EQ(text(L"FileExtents"), L"sig");
  // The trailing space is part of the expected value.
  EXPECT_EQ(text(L"FileDescription"), L"Ovrel SignPlugin ");
  EXPECT_EQ(text(L"FileVersion"), L"1, 0, 0, 2");
  EXPECT_EQ(text(L"ProductVersion"), L"1, 0, 0, 2");
  for (const wchar_t* empty : {L"Comments", L"LegalTrademarks", L"PrivateBuild", L"SpecialBuild"}) {
    EXPECT_EQ(text(empty), L"") << empty;
  }
}

// Walks the raw resource because VerQueryValueW finds keys by name and cannot show their order;
// every table under StringFileInfo must be 040904e4.
TEST_F(PluginResources, TheStringBlockHoldsItsKeysInOrder) {
  std::vector<std::wstring> keys;
  for (const VersionBlock& info : VersionBlock{version.data()}.childBlocks()) {
    if (info.key() != L"StringFileInfo") continue;
    for (const VersionBlock& table : info.childBlocks()) {
      EXPECT_EQ(table.key(), L"040904e4");
      for (const VersionBlock& entry : table.childBlocks()) keys.push_back(entry.key());
    }
  }
  const std::vector<std::wstring> expected = {
      L"Comments",        L"CompanyName",     L"FileDescription", L"FileExtents",  L"FileOpenName",
      L"FileVersion",     L"InternalName",    L"LegalCopyright",  L"LegalTrademarks", L"MIMEType",
      L"OriginalFilename", L"PrivateBuild",   L"ProductName",     L"ProductVersion", L"SpecialBuild"};
  EXPECT_EQ(keys, expected);
}

TEST_F(PluginResources, EveryResourceIsPolish) {
  EXPECT_NE(FindResourceExW(module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), kPolish), nullptr);  // RT_VERSION
  EXPECT_NE(FindResourceExW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(201), kPolish), nullptr);  // RT_DIALOG
  // Strings 201 to 205 live in string block 13 (201 / 16 + 1).
  EXPECT_NE(FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(13), kPolish), nullptr);  // RT_STRING
  wchar_t caption[16] = {};
  ASSERT_GT(LoadStringW(module, 204, caption, 16), 0);
  EXPECT_STREQ(caption, L"CU");
  wchar_t column[32] = {};
  ASSERT_GT(LoadStringW(module, 202, column, 32), 0);
  EXPECT_STREQ(column, L"Wystawiony przez:");
}

}  // namespace
