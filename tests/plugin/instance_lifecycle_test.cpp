// The scripting object as a browser obtains and uses it: identity, references, class
// information and the version method, through the real plugin library.
#include <cstring>

#include "loaded_plugin.h"
#include "scripting/xades_signer.h"

namespace {

class ScriptingObject : public LoadedPlugin {
 protected:
  // Every test starts with the plugin initialised and one instance created in record.
  void SetUp() override {
    LoadedPlugin::SetUp();
    initialize();
    ASSERT_EQ(newInstance(record), NPERR_NO_ERROR);
  }
  void TearDown() override {
    // Tests that destroy the instance themselves leave pdata null, so it is destroyed here only
    // while still alive.
    if (record.pdata != nullptr) {
      pluginFuncs.destroy(&record, nullptr);
    }
    LoadedPlugin::TearDown();
  }

  // Each call hands back the same object with one more reference, which the caller must release.
  nsISupports* scriptableInstance() {
    nsISupports* object = nullptr;
    EXPECT_EQ(pluginFuncs.getvalue(&record, NPPVpluginScriptableInstance, &object), NPERR_NO_ERROR);
    return object;
  }

  static std::string version(nsIXadesSigner* signer) {
    char* answer = nullptr;
    EXPECT_EQ(signer->getVersion(&answer), NS_OK);
    std::string text = answer == nullptr ? "<none>" : answer;
    hostAllocator::memFree(answer);
    return text;
  }

  NPP_t record{};
};

TEST_F(ScriptingObject, EveryRequestGivesTheSameObjectWithOneMoreReference) {
  nsISupports* first = scriptableInstance();
  nsISupports* second = scriptableInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // The instance's reference and two of the browser's.
  EXPECT_EQ(first->AddRef(), 4u);
  EXPECT_EQ(first->Release(), 3u);
  EXPECT_EQ(first->Release(), 2u);
  EXPECT_EQ(second->Release(), 1u);
}

TEST_F(ScriptingObject, InterfaceIdentifierComesInFreshBrowserMemory) {
  nsIID* first = nullptr;
  nsIID* second = nullptr;
  ASSERT_EQ(pluginFuncs.getvalue(&record, NPPVpluginScriptableIID, &first), NPERR_NO_ERROR);
  ASSERT_EQ(pluginFuncs.getvalue(&record, NPPVpluginScriptableIID, &second), NPERR_NO_ERROR);
  // Distinct blocks show that each request allocates anew; the test frees both, as the browser
  // would.
  EXPECT_NE(first, second);
  const unsigned char expected[16] = {0x0E, 0xA2, 0x07, 0xC9, 0xD4, 0xB1, 0x0B, 0x40,
                                      0x9C, 0xCD, 0x6F, 0x0C, 0xFE, 0x81, 0xAD, 0x1C};
  EXPECT_EQ(std::memcmp(first, expected, 16), 0);
  EXPECT_EQ(std::memcmp(second, expected, 16), 0);
  hostAllocator::memFree(first);
  hostAllocator::memFree(second);
}

TEST_F(ScriptingObject, NoBrowserMemoryForTheIdentifier) {
  // The address of record serves as a sentinel that no real allocation would return; it must
  // survive the failed allocation.
  nsIID* iid = reinterpret_cast<nsIID*>(&record);
  hostAllocator::failNext(1);
  EXPECT_EQ(pluginFuncs.getvalue(&record, NPPVpluginScriptableIID, &iid), NPERR_OUT_OF_MEMORY_ERROR);
  EXPECT_EQ(iid, reinterpret_cast<nsIID*>(&record));
}

TEST_F(ScriptingObject, QueryInterfaceIdentity) {
  nsISupports* object = scriptableInstance();
  void* asSigner = nullptr;
  void* asSupports = nullptr;
  void* asClassInfo = nullptr;
  // The count is 2 before these calls. Each successful query adds one, reaching 5, and the three
  // releases below bring it back to 2.
  ASSERT_EQ(object->QueryInterface(kIXadesSignerIID, &asSigner), NS_OK);
  ASSERT_EQ(object->QueryInterface(kISupportsIID, &asSupports), NS_OK);
  ASSERT_EQ(object->QueryInterface(kIClassInfoIID, &asClassInfo), NS_OK);
  EXPECT_EQ(asSigner, static_cast<void*>(object));
  EXPECT_EQ(asSupports, static_cast<void*>(object));
  // The class information comes back as a different pointer from the object, yet it shares the
  // object's reference count.
  EXPECT_NE(asClassInfo, static_cast<void*>(object));

  // Releasing through the class information lowers the one count.
  auto* classInfo = static_cast<nsIClassInfo*>(asClassInfo);
  EXPECT_EQ(classInfo->Release(), 4u);
  EXPECT_EQ(static_cast<nsISupports*>(asSupports)->Release(), 3u);
  EXPECT_EQ(static_cast<nsISupports*>(asSigner)->Release(), 2u);

  // QueryInterface through the class information reaches the same object.
  void* again = nullptr;
  // Querying through the class information adds one (3) and its release takes it back; the final
  // release leaves only the instance's reference.
  ASSERT_EQ(classInfo->QueryInterface(kIXadesSignerIID, &again), NS_OK);
  EXPECT_EQ(again, static_cast<void*>(object));
  static_cast<nsISupports*>(again)->Release();
  object->Release();
}

TEST_F(ScriptingObject, UnknownInterfacesAndNullOutPointers) {
  nsISupports* object = scriptableInstance();
  const nsIID unknown = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  void* untouched = &record;
  // A refused query leaves the out pointer untouched, and a null out pointer is refused without
  // taking a reference.
  EXPECT_EQ(object->QueryInterface(unknown, &untouched), NS_NOINTERFACE);
  EXPECT_EQ(untouched, &record);
  EXPECT_EQ(object->QueryInterface(kISupportsIID, nullptr), NS_ERROR_NULL_POINTER);
  EXPECT_EQ(object->AddRef(), 3u);  // neither call added a reference
  object->Release();
  object->Release();
}

TEST_F(ScriptingObject, ClassInformation) {
  nsISupports* object = scriptableInstance();
  nsIClassInfo* classInfo = nullptr;
  ASSERT_EQ(object->QueryInterface(kIClassInfoIID, reinterpret_cast<void**>(&classInfo)), NS_OK);

  uint32_t flags = 0;
  uint32_t language = 0;
  EXPECT_EQ(classInfo->GetFlags(&flags), NS_OK);
  EXPECT_EQ(flags, 24u);
  EXPECT_EQ(classInfo->GetImplementationLanguage(&language), NS_OK);
  EXPECT_EQ(language, 1u);

  // Every out parameter starts as a sentinel, so the assertions below show that the unimplemented
  // getters leave them as they were.
  char* sentinelText = reinterpret_cast<char*>(&record);
  char* contractId = sentinelText;
  char* description = sentinelText;
  uint32_t count = 77;
  nsIID** array = nullptr;
  nsISupports* helper = object;
  nsCID* classId = nullptr;
  nsCID classIdValue{};
  EXPECT_EQ(classInfo->GetContractID(&contractId), NS_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(classInfo->GetClassDescription(&description), NS_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(classInfo->GetInterfaces(&count, &array), NS_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(classInfo->GetHelperForLanguage(1, &helper), NS_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(classInfo->GetClassID(&classId), NS_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(classInfo->GetClassIDNoAlloc(&classIdValue), NS_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(contractId, sentinelText);
  EXPECT_EQ(description, sentinelText);
  EXPECT_EQ(count, 77u);
  EXPECT_EQ(helper, object);
  classInfo->Release();
  object->Release();
}

TEST_F(ScriptingObject, VersionOutlivesTheInstance) {
  // The object's nsISupports pointer equals its signer pointer, as QueryInterfaceIdentity shows,
  // so the cast goes through void* unchanged.
  auto* signer = static_cast<nsIXadesSigner*>(static_cast<void*>(scriptableInstance()));
  EXPECT_EQ(version(signer), "1.0.0.2");
  ASSERT_EQ(pluginFuncs.destroy(&record, nullptr), NPERR_NO_ERROR);
  // Destroying the instance clears pdata, but the object keeps working for the browser's
  // reference; releasing that last reference returns 0.
  EXPECT_EQ(record.pdata, nullptr);
  EXPECT_EQ(version(signer), "1.0.0.2");
  EXPECT_EQ(signer->Release(), 0u);
}

TEST_F(ScriptingObject, NoBrowserMemoryForAnAnswer) {
  auto* signer = static_cast<nsIXadesSigner*>(static_cast<void*>(scriptableInstance()));
  char* answer = reinterpret_cast<char*>(&record);
  // When the next allocation fails, both getVersion and signApproval answer out of memory and
  // leave the out pointer on its sentinel.
  hostAllocator::failNext(1);
  EXPECT_EQ(signer->getVersion(&answer), NS_ERROR_OUT_OF_MEMORY);
  EXPECT_EQ(answer, reinterpret_cast<char*>(&record));
  hostAllocator::failNext(1);
  EXPECT_EQ(signer->signApproval("x", "", &answer), NS_ERROR_OUT_OF_MEMORY);
  EXPECT_EQ(answer, reinterpret_cast<char*>(&record));
  signer->Release();
}

TEST_F(ScriptingObject, DestroyingTheInstanceLeavesNoBrowserMemoryBehind) {
  // Browser allocations outstanding before the object is touched. After the version answer is
  // freed, the instance is destroyed and the last reference is released, the count must match it
  // again.
  const std::size_t before = hostAllocator::outstanding();
  auto* signer = static_cast<nsIXadesSigner*>(static_cast<void*>(scriptableInstance()));
  EXPECT_EQ(version(signer), "1.0.0.2");
  EXPECT_EQ(pluginFuncs.destroy(&record, nullptr), NPERR_NO_ERROR);
  EXPECT_EQ(signer->Release(), 0u);
  EXPECT_EQ(hostAllocator::outstanding(), before);
}

}  // namespace
