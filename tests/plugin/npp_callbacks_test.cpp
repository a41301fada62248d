// The instance callbacks' answers for missing handles and missing plugin data, and the
// defaults an instance keeps.
#include <functional>

#include "loaded_plugin.h"

namespace {

// One row: a call into one instance callback, with its result as an int, and the answers expected
// for a null handle and for a handle without plugin data. Callbacks that return nothing yield 0,
// so their rows only show that the call returns.
struct CallbackCase {
  const char* name;
  std::function<int(NPPluginFuncs&, NPP)> call;
  int withoutHandle;
  int withoutPluginData;
};

void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.name; }

// A zero-initialised window and stream shared by every row, since these callbacks are handed a
// non-null object.
NPWindow aWindow{};
NPStream aStream{};

// Under NPAPI, 2 is NPERR_INVALID_INSTANCE_ERROR and 1 is NPERR_GENERIC_ERROR. WriteReady answers
// 0x0FFFFFFF and Write answers the 1234 bytes offered in both cases, Destroy accepts a record
// without plugin data, and HandleEvent answers 0.
const CallbackCase kCallbackCases[] = {
    {"SetWindow", [](NPPluginFuncs& f, NPP npp) { return f.setwindow(npp, &aWindow); }, 2, 1},
    {"NewStream",
     [](NPPluginFuncs& f, NPP npp) {
       uint16_t type = 0;
       return f.newstream(npp, nullptr, &aStream, false, &type);
     },
     2, 1},
    {"DestroyStream", [](NPPluginFuncs& f, NPP npp) { return f.destroystream(npp, &aStream, 0); }, 2, 1},
    {"WriteReady", [](NPPluginFuncs& f, NPP npp) { return f.writeready(npp, &aStream); }, 0x0FFFFFFF, 0x0FFFFFFF},
    {"Write", [](NPPluginFuncs& f, NPP npp) { return f.write(npp, &aStream, 0, 1234, nullptr); }, 1234, 1234},
    {"HandleEvent", [](NPPluginFuncs& f, NPP npp) { return f.event(npp, nullptr); }, 0, 0},
    {"GetValue",
     [](NPPluginFuncs& f, NPP npp) {
       void* value = nullptr;
       return f.getvalue(npp, NPPVpluginScriptableInstance, &value);
     },
     2, 1},
    {"SetValue", [](NPPluginFuncs& f, NPP npp) { return f.setvalue(npp, NPNVxDisplay, nullptr); }, 2, 1},
    {"Destroy", [](NPPluginFuncs& f, NPP npp) { return f.destroy(npp, nullptr); }, 2, 0},
    {"StreamAsFile",
     [](NPPluginFuncs& f, NPP npp) {
       f.asfile(npp, &aStream, "file");
       return 0;
     },
     0, 0},
    {"Print",
     [](NPPluginFuncs& f, NPP npp) {
       f.print(npp, nullptr);
       return 0;
     },
     0, 0},
    {"URLNotify",
     [](NPPluginFuncs& f, NPP npp) {
       f.urlnotify(npp, "about:blank", 0, nullptr);
       return 0;
     },
     0, 0},
};

class CallbackGuards : public LoadedPlugin, public ::testing::WithParamInterface<CallbackCase> {};

TEST_P(CallbackGuards, AnswerForMissingHandleAndMissingPluginData) {
  initialize();
  const CallbackCase& c = GetParam();
  EXPECT_EQ(c.call(pluginFuncs, nullptr), c.withoutHandle);
  // A record whose pdata is null, as for an instance the plugin never set up.
  NPP_t withoutData{};
  EXPECT_EQ(c.call(pluginFuncs, &withoutData), c.withoutPluginData);
}

INSTANTIATE_TEST_SUITE_P(Table, CallbackGuards, ::testing::ValuesIn(kCallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

class InstanceDefaults : public LoadedPlugin {
 protected:
  void SetUp() override {
    LoadedPlugin::SetUp();
    initialize();
    ASSERT_EQ(newInstance(record), NPERR_NO_ERROR);
    // A created instance must carry plugin data, which TearDown expects destroy to clear.
    ASSERT_NE(record.pdata, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(pluginFuncs.destroy(&record, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(record.pdata, nullptr);
    LoadedPlugin::TearDown();
  }
  NPP_t record{};
};

TEST_F(InstanceDefaults, NewWithoutHandleIsRefused) {
  static char mimeType[] = "application/ovrel-sign-plugin";
  // A null handle is refused even with a valid MIME type.
  EXPECT_EQ(pluginFuncs.newp(mimeType, nullptr, 1, 0, nullptr, nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
}

TEST_F(InstanceDefaults, StreamsAreTakenAndDropped) {
  uint16_t streamType = 0x5A5A;
  EXPECT_EQ(pluginFuncs.newstream(&record, nullptr, &aStream, true, &streamType), NPERR_NO_ERROR);
  // The stream type is left as the caller set it.
  EXPECT_EQ(streamType, 0x5A5A);
  // The same answer as the guard rows: 268435455 is 0x0FFFFFFF.
  EXPECT_EQ(pluginFuncs.writeready(&record, &aStream), 268435455);
  char data[16] = {};
  // Write reports every byte offered as consumed, here sizeof data = 16.
  EXPECT_EQ(pluginFuncs.write(&record, &aStream, 0, sizeof data, data), 16);
  EXPECT_EQ(pluginFuncs.destroystream(&record, &aStream, 0), NPERR_NO_ERROR);
}

TEST_F(InstanceDefaults, WindowsEventsAndValues) {
  // A null window is the only setwindow call refused, with NPERR_GENERIC_ERROR; windows with or
  // without a native handle are accepted, in either order.
  EXPECT_EQ(pluginFuncs.setwindow(&record, nullptr), NPERR_GENERIC_ERROR);
  NPWindow noHandle{};
  EXPECT_EQ(pluginFuncs.setwindow(&record, &noHandle), NPERR_NO_ERROR);
  int nativeWindow = 0;
  NPWindow withHandle{};
  withHandle.window = &nativeWindow;
  EXPECT_EQ(pluginFuncs.setwindow(&record, &withHandle), NPERR_NO_ERROR);
  EXPECT_EQ(pluginFuncs.setwindow(&record, &noHandle), NPERR_NO_ERROR);
  EXPECT_EQ(pluginFuncs.event(&record, nullptr), 0);
  EXPECT_EQ(pluginFuncs.setvalue(&record, NPNVxDisplay, nullptr), NPERR_NO_ERROR);

  void* untouched = &nativeWindow;
  // Asking for the window flag succeeds without writing to the out pointer, which keeps its
  // sentinel.
  EXPECT_EQ(pluginFuncs.getvalue(&record, NPPVpluginWindowBool, &untouched), NPERR_NO_ERROR);
  EXPECT_EQ(untouched, &nativeWindow);
}

}  // namespace
