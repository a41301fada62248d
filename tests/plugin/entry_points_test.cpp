/*
 * Drives the plugin library's global entry points as a browser would: initialisation against
 * browser tables of varying version and size, filling of the plugin's function table, shutdown and
 * the registration strings. Each test starts from a fresh load through the LoadedPlugin fixture,
 * which is also used directly under the alias EntryPoints. Tables are prefilled with 0xAB bytes or
 * given sentinel sizes, so any field the plugin writes or leaves alone shows up in the assertions.
 * The last test uses a counting allocator to tell which browser table the plugin kept after a
 * refused initialisation.
 */
#include <cstring>

#include "loaded_plugin.h"
#include "platform/xpcom.h"

namespace {

using EntryPoints = LoadedPlugin;

// One row of the initialisation table: the browser table's version and size to set, and the
// NPError the plugin must answer.
struct InitializeCase {
  const char* name;
  uint16_t version;
  std::size_t size;
  NPError expected;
};

// Makes gtest print the case name instead of the struct's bytes in failure messages and test
// names.
void PrintTo(const InitializeCase& c, std::ostream* os) { *os << c.name; }

class InitializeChecks : public LoadedPlugin, public ::testing::WithParamInterface<InitializeCase> {};

// Only the version and size change per row; the rest of the browser table comes from the fixture,
// and the plugin table argument is null, so only the browser table is judged.
TEST_P(InitializeChecks, AnswerInTheirOrder) {
  const InitializeCase& c = GetParam();
  browserFuncs.version = c.version;
  // The cast is needed because the table's size field is 16 bits; the largest row, 0x200, fits.
  browserFuncs.size = static_cast<uint16_t>(c.size);
  EXPECT_EQ(library->initialize(&browserFuncs, nullptr), c.expected);
}

// Under NPAPI the high byte of the version is the major version. 0x0100 has major 1 and is refused
// with 8 (incompatible version) even with a full-size table, so the version is checked before the
// size. 0x001B and 0x00FF both have major 0 and are then judged on size: kMinBrowserTableSize - 1
// gives 3 (invalid function table), while exactly that size or 0x200 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, InitializeChecks,
    ::testing::Values(InitializeCase{"MajorOneIsRefusedBeforeSize", 0x0100, sizeof(NPNetscapeFuncs), 8},
                      InitializeCase{"MajorOneWithShortTable", 0x0100, 10, 8},
                      InitializeCase{"TableOneByteShort", 0x001B, kMinBrowserTableSize - 1, 3},
                      InitializeCase{"TableExactlyLongEnough", 0x001B, kMinBrowserTableSize, 0},
                      InitializeCase{"AnyMinorVersion", 0x00FF, kMinBrowserTableSize, 0},
                      InitializeCase{"LargerTable", 0x001B, 0x200, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Both entry points refuse a null table with the same error.
TEST_F(EntryPoints, NullTablesAreRefused) {
  EXPECT_EQ(library->initialize(nullptr, nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
  EXPECT_EQ(library->getEntryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
}

TEST_F(EntryPoints, GetEntryPointsFillsTheTableButNotItsSize) {
  // Every byte is set to 0xAB and the size to a recognisable value, so the assertions can tell
  // what the plugin wrote from what it left.
  std::memset(&pluginFuncs, 0xAB, sizeof pluginFuncs);
  pluginFuncs.size = 0xBEEF;
  ASSERT_EQ(library->getEntryPoints(&pluginFuncs), NPERR_NO_ERROR);
  // The size belongs to the browser: the plugin reads it but must not overwrite it.
  EXPECT_EQ(pluginFuncs.size, 0xBEEF);
  EXPECT_EQ(pluginFuncs.version, 13);
  EXPECT_EQ(pluginFuncs.javaClass, nullptr);
  // All thirteen function pointers must be non-null after the call.
  for (auto entry : {reinterpret_cast<void*>(pluginFuncs.newp), reinterpret_cast<void*>(pluginFuncs.destroy),
                     reinterpret_cast<void*>(pluginFuncs.setwindow), reinterpret_cast<void*>(pluginFuncs.newstream),
                     reinterpret_cast<void*>(pluginFuncs.destroystream), reinterpret_cast<void*>(pluginFuncs.asfile),
                     reinterpret_cast<void*>(pluginFuncs.writeready), reinterpret_cast<void*>(pluginFuncs.write),
                     reinterpret_cast<void*>(pluginFuncs.print), reinterpret_cast<void*>(pluginFuncs.event),
                     reinterpret_cast<void*>(pluginFuncs.urlnotify), reinterpret_cast<void*>(pluginFuncs.getvalue),
                     reinterpret_cast<void*>(pluginFuncs.setvalue)}) {
    EXPECT_NE(entry, nullptr);
  }
}

TEST_F(EntryPoints, InitializeFillsAUnixPluginTableOnlyOnSuccess) {
  // Zero-initialised, so a null newp after the refusal shows that nothing was written into a table
  // the plugin refused.
  NPPluginFuncs refused{};
  refused.size = sizeof refused;
  // Major version 1, as in the table above, is refused.
  browserFuncs.version = 0x0100;
  ASSERT_EQ(library->initialize(&browserFuncs, &refused), NPERR_INCOMPATIBLE_VERSION_ERROR);
  EXPECT_EQ(refused.newp, nullptr);

  // Major version 0 is accepted, and this time the Unix-style call fills the plugin table passed
  // alongside the browser table.
  browserFuncs.version = 0x001B;
  NPPluginFuncs accepted{};
  accepted.size = sizeof accepted;
  ASSERT_EQ(library->initialize(&browserFuncs, &accepted), NPERR_NO_ERROR);
  EXPECT_EQ(accepted.version, 13);
  EXPECT_NE(accepted.getvalue, nullptr);
}

TEST_F(EntryPoints, OnlyEntriesThatFitTheBrowsersPluginTableAreWritten) {
  std::memset(&pluginFuncs, 0xAB, sizeof pluginFuncs);
  // One byte short of the smallest plugin table accepted: both entry points refuse it, and the
  // version field still holds two filler bytes, 0xABAB.
  pluginFuncs.size = kMinPluginTableSize - 1;
  EXPECT_EQ(library->getEntryPoints(&pluginFuncs), NPERR_INVALID_FUNCTABLE_ERROR);
  EXPECT_EQ(library->initialize(&browserFuncs, &pluginFuncs), NPERR_INVALID_FUNCTABLE_ERROR);
  EXPECT_EQ(pluginFuncs.version, 0xABAB);

  // A table that ends with NPP_GetValue, as some browsers hand it: NPP_SetValue lies beyond.
  pluginFuncs.size = kMinPluginTableSize;
  ASSERT_EQ(library->initialize(&browserFuncs, &pluginFuncs), NPERR_NO_ERROR);
  EXPECT_EQ(pluginFuncs.version, 13);
  EXPECT_NE(pluginFuncs.getvalue, nullptr);
  // The first byte of setvalue's storage still being 0xAB means nothing was written past the size
  // the plugin was given.
  const unsigned char* setValue = reinterpret_cast<const unsigned char*>(&pluginFuncs.setvalue);
  EXPECT_EQ(setValue[0], 0xAB);
}

TEST_F(EntryPoints, ShutdownSucceedsEveryTime) {
  // Shutdown answers success before any initialisation, after one, and when repeated.
  EXPECT_EQ(library->shutdown(), NPERR_NO_ERROR);
  initialize();
  EXPECT_EQ(library->shutdown(), NPERR_NO_ERROR);
  EXPECT_EQ(library->shutdown(), NPERR_NO_ERROR);
}

TEST_F(EntryPoints, RegistrationDataForUnixBrowsers) {
  // rfind from position 0 can only match at the start, so this asserts that the description begins
  // with the MIME type and its suffix.
  const std::string description = library->mimeDescription();
  EXPECT_EQ(description.rfind("application/ovrel-sign-plugin:sig:", 0), 0u) << description;

  const char* name = nullptr;
  ASSERT_EQ(library->getValue(NPPVpluginNameString, &name), NPERR_NO_ERROR);
  // The name and the description are compared exactly, trailing space included.
  EXPECT_STREQ(name, "Ovrel SignPlugin ");
  const char* pluginDescription = nullptr;
  ASSERT_EQ(library->getValue(NPPVpluginDescriptionString, &pluginDescription), NPERR_NO_ERROR);
  EXPECT_STREQ(pluginDescription, "Ovrel SignPlugin ");
}

// The allocator the plugin uses shows which browser table it kept.
int allocationsByRefusedBrowser = 0;
// Counts its calls and fails every allocation, so any use of the refused table would show in the
// counter.
void* refusedBrowserAlloc(uint32_t) {
  ++allocationsByRefusedBrowser;
  return nullptr;
}

TEST_F(EntryPoints, ARefusedInitializeKeepsThePreviousTable) {
  // Starts from a complete table, so only the allocator and the version differ from one that would
  // be accepted.
  NPNetscapeFuncs refused = makeBrowserFuncs();
  refused.memalloc = refusedBrowserAlloc;
  refused.version = 0x0100;
  ASSERT_EQ(library->initialize(&refused, nullptr), NPERR_INCOMPATIBLE_VERSION_ERROR);

  // Nothing was kept: the instance finds no allocator for the interface identifier.
  ASSERT_EQ(library->getEntryPoints(&pluginFuncs), NPERR_NO_ERROR);
  NPP_t record{};
  // An instance can be created with only the entry points fetched, which lets getvalue reveal
  // whether any allocator is held.
  ASSERT_EQ(newInstance(record), NPERR_NO_ERROR);
  nsIID* iid = nullptr;
  EXPECT_EQ(pluginFuncs.getvalue(&record, NPPVpluginScriptableIID, &iid), NPERR_OUT_OF_MEMORY_ERROR);

  // After a successful initialisation, a second attempt refused for its short size must leave the
  // accepted table in place: the identifier is then allocated and freed through hostAllocator, and
  // the refused allocator is never called.
  initialize();
  refused.version = 0x001B;
  refused.size = kMinBrowserTableSize - 1;
  ASSERT_EQ(library->initialize(&refused, nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
  ASSERT_EQ(pluginFuncs.getvalue(&record, NPPVpluginScriptableIID, &iid), NPERR_NO_ERROR);
  hostAllocator::memFree(iid);
  EXPECT_EQ(allocationsByRefusedBrowser, 0);
  // Destroys the instance created above before the test ends.
  EXPECT_EQ(pluginFuncs.destroy(&record, nullptr), NPERR_NO_ERROR);
}

}  // namespace
