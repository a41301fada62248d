// Each allocation a signature makes, in libxml2 and in the engine's own containers, fails in
// turn. Every such run answers 7, or, where libxml2 could do without what it did not get, the
// same signed document as a run in which nothing failed; none aborts, and under ASan none leaks.
// While the template is read, 33 is right too: libxml2 2.9 reports some of its lost
// allocations as namespace errors, and a template not read whole is refused. libxml2 2.9's
// schema validator does not survive a failure of its own allocations (it frees what it never
// got), so those are left out.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <regex>

#include "engine_fixture.h"
#include "result_codes.h"
#include "sample_templates.h"

namespace {

// Counts down while armed; the allocation that reaches zero fails, and only that one.
long allocationsLeft = -1;

bool allocationFails() { return allocationsLeft >= 0 && allocationsLeft-- == 0; }

void* failingMalloc(std::size_t size) { return allocationFails() ? nullptr : std::malloc(size); }
void* failingRealloc(void* block, std::size_t size) { return allocationFails() ? nullptr : std::realloc(block, size); }
char* failingStrdup(const char* text) {
  if (allocationFails()) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  void* copy = std::malloc(size);
  return copy == nullptr ? nullptr : static_cast<char*>(std::memcpy(copy, text, size));
}

// Makes the allocation `failing` (counted from 0) fail while it lives.
class FailingAllocations {
 public:
  explicit FailingAllocations(long failing) { allocationsLeft = failing; }
  ~FailingAllocations() { allocationsLeft = -1; }
  bool reachedTheFailing() const { return allocationsLeft < 0; }
};

// Lets the validation's allocations through, counting none of them.
class ValidationLeftOut {
 public:
  ValidationLeftOut() : left(allocationsLeft) { allocationsLeft = -1; }
  ~ValidationLeftOut() { allocationsLeft = left; }

 private:
  long left;
};

// Notes how many allocations reading the template took.
class CountingOutput : public StringHexOutput {
 public:
  explicit CountingOutput(std::string& text) : StringHexOutput(text) {}
  void templateRead() override { allocationsToRead = kUncounted - allocationsLeft; }
  static constexpr long kUncounted = 1L << 40;
  long allocationsToRead = 0;
};

}  // namespace

extern "C" int xmlSchemaValidateDoc(xmlSchemaValidCtxtPtr context, xmlDocPtr document) {
  using Validate = int (*)(xmlSchemaValidCtxtPtr, xmlDocPtr);
  static const auto libxmlValidate = reinterpret_cast<Validate>(dlsym(RTLD_NEXT, "xmlSchemaValidateDoc"));
  const ValidationLeftOut leftOut;
  return libxmlValidate(context, document);
}

void* operator new(std::size_t size) {
  void* block = allocationFails() ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
// The replaced operator new takes its blocks from malloc, so free is their match; the compiler
// cannot see that through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace {

// The signed document with what differs from one signature to the next (the Ids made, the
// signing time, the digest of the properties that hold both, the signature value) blanked.
std::string withoutWhatVaries(const std::string& signedHex) {
  std::string text;
  if (!fromHex(signedHex, text)) return "not hex";
  static const std::regex kMadeIds("id-[0-9a-f-]{36}");
  static const std::regex kVaryingTexts("(<xades:SigningTime>|<ds:SignatureValue[^>]*>|<ds:DigestValue>)[^<]*");
  return std::regex_replace(std::regex_replace(text, kMadeIds, "id-"), kVaryingTexts, "$1");
}

// A baseline signature (exclusive canonicalization with a prefix list, data object formats),
// a legacy one, and one over an Object by its Id.
class AllocationFailure : public EngineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  static void SetUpTestSuite() {
    xmlGcMemSetup(std::free, failingMalloc, failingMalloc, failingRealloc, failingStrdup);
  }
};

TEST_P(AllocationFailure, EveryAllocationOfASignatureFailingAnswersNoMemory) {
  const std::string templateXml = sampleTemplate(GetParam());
  ASSERT_FALSE(templateXml.empty());
  const std::string hex = toHex(templateXml);
  std::string expected;
  CountingOutput counting(expected);
  {
    const FailingAllocations none(CountingOutput::kUncounted);
    ASSERT_EQ(engine.completeSignature(textArgument(certificateText.c_str()), textArgument(hex.c_str()),
                                       Commitment::ProofOfApproval, counting),
              kOk);
  }
  expected = withoutWhatVaries(expected);
  long failing = 0;
  for (;; ++failing) {
    std::string signedHex;
    int code = -1;
    bool failed = false;
    {
      const FailingAllocations allocations(failing);
      code = engine.completeSignature(certificateText.c_str(), hex.c_str(), Commitment::ProofOfApproval, signedHex);
      failed = allocations.reachedTheFailing();
    }
    if (!failed) {
      ASSERT_EQ(code, kOk) << "with no allocation failing";
      break;
    }
    if (code == kOk) {
      ASSERT_EQ(withoutWhatVaries(signedHex), expected) << "allocation " << failing;
    } else if (code != kOutOfMemory) {
      ASSERT_TRUE(code == kTemplateRejected && failing < counting.allocationsToRead) << code << " at allocation " << failing;
    }
  }
  EXPECT_GT(failing, 100) << "the signature made too few allocations to have been watched";
}

INSTANTIATE_TEST_SUITE_P(Templates, AllocationFailure,
                         ::testing::Values("faktura-exclusive-rsa.xml", "enveloped.xml", "object-by-id.xml"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
