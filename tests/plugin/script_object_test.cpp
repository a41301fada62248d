// The npruntime script object that Unix browsers ask for, through the real plugin library.
#include <cstring>

#include "loaded_plugin.h"
#include "npruntime_host.h"
#include "platform/xpcom.h"

namespace {

// Loads the plugin library, initializes it, creates one instance and asks it for its scriptable
// NPObject. TearDown releases the object before destroying the instance.
class ScriptObjectTest : public LoadedPlugin {
 protected:
  void SetUp() override {
    LoadedPlugin::SetUp();
    initialize();
    ASSERT_EQ(newInstance(record), NPERR_NO_ERROR);
    ASSERT_EQ(pluginFuncs.getvalue(&record, NPPVpluginScriptableNPObject, &object), NPERR_NO_ERROR);
    ASSERT_NE(object, nullptr);
  }
  void TearDown() override {
    if (object != nullptr) npruntimeHost::release(object);
    if (record.pdata != nullptr) pluginFuncs.destroy(&record, nullptr);
    LoadedPlugin::TearDown();
  }

  // The variant points at `value` without copying it and takes the length from strlen, so the text
  // must outlive the call.
  static NPVariant text(const char* value) {
    NPVariant variant{};
    variant.type = NPVariantType_String;
    variant.value.stringValue = {value, static_cast<uint32_t>(std::strlen(value))};
    return variant;
  }

  // The answer text, or "exception: ..." when the call raised one.
  std::string invoke(const char* method, const std::vector<NPVariant>& arguments = {}) {
    NPVariant result{};
    // A false return means the call raised an exception, and its message is taken from the host.
    if (!object->_class->invoke(object, npruntimeHost::identifier(method), arguments.data(),
                                static_cast<uint32_t>(arguments.size()), &result)) {
      return "exception: " + npruntimeHost::takeException();
    }
    // The answer is copied out before releaseVariant frees the buffer that the result points to.
    std::string answer(result.value.stringValue.UTF8Characters, result.value.stringValue.UTF8Length);
    npruntimeHost::releaseVariant(&result);
    return answer;
  }

  NPP_t record{};
  NPObject* object = nullptr;
};

TEST_F(ScriptObjectTest, OffersExactlyTheFourMethods) {
  for (const char* name : {"getVersion", "getCertificate", "signApproval", "signReceipt"}) {
    EXPECT_TRUE(object->_class->hasMethod(object, npruntimeHost::identifier(name))) << name;
  }
  // Only the four methods exist: toString is not offered, and getVersion is a method, not a
  // property.
  EXPECT_FALSE(object->_class->hasMethod(object, npruntimeHost::identifier("toString")));
  EXPECT_FALSE(object->_class->hasProperty(object, npruntimeHost::identifier("getVersion")));
}

TEST_F(ScriptObjectTest, AnswersAsTheScriptingPeerDoes) {
  EXPECT_EQ(invoke("getVersion"), "1.0.0.2");
  // Answers are just the code as text, the same as the component path gives.
  EXPECT_EQ(invoke("signApproval", {text("MIIB"), text("3C612F3E")}), "90");
  EXPECT_EQ(invoke("signReceipt", {text("-----BEGIN CERTIFICATE-----\n"), text("ABC")}), "33");
}

TEST_F(ScriptObjectTest, MissingOrNonTextArgumentsAnswer6AsOnTheComponentPath) {
  NPVariant number{};
  number.type = NPVariantType_Int32;
  number.value.intValue = 5;
  NPVariant null{};
  null.type = NPVariantType_Null;
  NPVariant undefined{};
  undefined.type = NPVariantType_Void;
  NPVariant flag{};
  flag.type = NPVariantType_Bool;
  // Each list below that lacks two string arguments answers "6": no arguments, one argument, a
  // number, null, undefined, or a Bool next to null.
  for (const char* method : {"signApproval", "signReceipt"}) {
    EXPECT_EQ(invoke(method), "6") << method;
    EXPECT_EQ(invoke(method, {text("only one")}), "6") << method;
    EXPECT_EQ(invoke(method, {text("a"), number}), "6") << method;
    EXPECT_EQ(invoke(method, {null, text("3C612F3E")}), "6") << method;
    EXPECT_EQ(invoke(method, {text("a"), undefined}), "6") << method;
    EXPECT_EQ(invoke(method, {flag, null}), "6") << method;
    // Extra arguments are ignored, as script does with any function.
    EXPECT_EQ(invoke(method, {text("MIIB"), text("3C612F3E"), number, null}), "90") << method;
  }
  EXPECT_EQ(invoke("getVersion", {text("x"), number}), "1.0.0.2");
  // An unknown method raises an exception and does not answer with a code.
  EXPECT_EQ(invoke("nothing"), "exception: no such method");
}

// npruntime strings carry a length and need no terminator: the document is read where the
// browser holds it, up to the length, and (as a zero-terminated text is) up to a zero.
TEST_F(ScriptObjectTest, TextsAreReadUpToTheirLengthAndTheirFirstZero) {
  // Uses the same pointer and overrides only the length, so the bytes beyond it stay in memory but
  // must not be read.
  const auto counted = [](const char* value, uint32_t length) {
    NPVariant variant = text(value);
    variant.value.stringValue.UTF8Length = length;
    return variant;
  };
  static const char kBeyondTheLength[] = "3C612F3EZZ";
  static const char kZeroWithinTheLength[] = "3C612F3E\0ZZ";
  static const char kCertificateBeyond[] = "MIIBXX";
  // Only the first 4 and 8 bytes are read, so the trailing "XX" and "ZZ" are ignored and the
  // answer is the same 90.
  EXPECT_EQ(invoke("signApproval", {counted(kCertificateBeyond, 4), counted(kBeyondTheLength, 8)}), "90");
  // With length 10 the "ZZ" is read as part of the document's hex, which gives 33.
  EXPECT_EQ(invoke("signApproval", {text("MIIB"), counted(kBeyondTheLength, 10)}), "33");
  // The length covers the zero and "ZZ", but reading stops at the zero, which gives 90.
  EXPECT_EQ(invoke("signApproval", {text("MIIB"), counted(kZeroWithinTheLength, sizeof kZeroWithinTheLength - 1)}),
            "90");
}

TEST_F(ScriptObjectTest, SameObjectForEveryRequestAndUsableAfterTheInstance) {
  NPObject* again = nullptr;
  ASSERT_EQ(pluginFuncs.getvalue(&record, NPPVpluginScriptableNPObject, &again), NPERR_NO_ERROR);
  EXPECT_EQ(again, object);
  // getvalue hands out the same object with an added reference, released here. After destroy, the
  // object still answers.
  npruntimeHost::release(again);
  ASSERT_EQ(pluginFuncs.destroy(&record, nullptr), NPERR_NO_ERROR);
  EXPECT_EQ(invoke("getVersion"), "1.0.0.2");
}

TEST_F(LoadedPlugin, BrowserTableWithoutScriptObjectsKeepsTheComponentScripting) {
  // A browser table cut to the minimum size has no npruntime entries, so the plugin refuses the
  // script object but still hands out the XPCOM peer; Release drops the reference that getvalue
  // gave.
  browserFuncs.size = kMinBrowserTableSize;
  initialize();
  NPP_t record{};
  ASSERT_EQ(newInstance(record), NPERR_NO_ERROR);
  NPObject* object = nullptr;
  EXPECT_EQ(pluginFuncs.getvalue(&record, NPPVpluginScriptableNPObject, &object), NPERR_GENERIC_ERROR);
  EXPECT_EQ(object, nullptr);
  nsISupports* peer = nullptr;
  EXPECT_EQ(pluginFuncs.getvalue(&record, NPPVpluginScriptableInstance, &peer), NPERR_NO_ERROR);
  peer->Release();
  EXPECT_EQ(pluginFuncs.destroy(&record, nullptr), NPERR_NO_ERROR);
}

}  // namespace
