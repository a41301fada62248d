// completeSignature over templates of about 1 MB whose shape once made the engine's time grow
// faster than their size, each beside a plain template of the same size; the shapes whose
// namespaces reach SignedInfo also with RSA-SHA256 and exclusive canonicalization. A shape
// may be completed or refused; either way the answer must come quickly.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench_signer.h"
#include "engine/sign_engine.h"
#include "page_actions.h"

namespace {

// Each shape's repeated part reaches at least 1,048,576 bytes.
constexpr std::size_t kSize = 1 << 20;

// item(i) is called with i = 0, 1, ... until the total reaches bytes, so each item can make its
// names distinct and the overshoot stays under one item.
std::string repeated(const std::function<std::string(int)>& item, std::size_t bytes) {
  std::string items;
  for (int i = 0; items.size() < bytes; ++i) items += item(i);
  return items;
}

// The methods a template names: the legacy ones, or a current signature with exclusive
// canonicalization.
struct Methods {
  // These are the URIs for CanonicalizationMethod, SignatureMethod and every DigestMethod of one
  // template.
  const char* canonicalization;
  const char* signature;
  const char* digest;
};

const Methods kLegacy = {"http://www.w3.org/TR/2001/REC-xml-c14n-20010315", "http://www.w3.org/2000/09/xmldsig#rsa-sha1",
                         "http://www.w3.org/2000/09/xmldsig#sha1"};
const Methods kExclusive = {"http://www.w3.org/2001/10/xml-exc-c14n#",
                            "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
                            "http://www.w3.org/2001/04/xmlenc#sha256"};

// The Reference has no transforms and a fixed digest value; the shapes point every extra Reference
// at the same Object, "#dane".
std::string reference(const std::string& uri, const Methods& methods = kLegacy) {
  return "<ds:Reference URI=\"" + uri + "\"><ds:DigestMethod Algorithm=\"" + methods.digest +
         "\"/><ds:DigestValue>2jmj7l5rSw0yVb/vlWAYkK/YBwk=</ds:DigestValue></ds:Reference>";
}

// signatureAttributes goes straight into the Signature start tag, so it must begin with a space.
// extraReferences follow the enveloped Reference. There is no SignatureValue, and objectContent
// sits unwrapped in the Object.
std::string signatureTemplate(const std::string& signatureAttributes, const std::string& extraReferences,
                              const std::string& objectContent, const Methods& methods = kLegacy) {
  return "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"" + signatureAttributes +
         "><ds:SignedInfo><ds:CanonicalizationMethod Algorithm=\"" + methods.canonicalization +
         "\"/><ds:SignatureMethod Algorithm=\"" + methods.signature +
         "\"/><ds:Reference URI=\"\"><ds:Transforms><ds:Transform "
         "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></ds:Transforms>"
         "<ds:DigestMethod Algorithm=\"" + methods.digest +
         "\"/><ds:DigestValue>2jmj7l5rSw0yVb/vlWAYkK/YBwk=</ds:DigestValue></ds:Reference>" + extraReferences +
         "</ds:SignedInfo><ds:Object Id=\"dane\">" + objectContent + "</ds:Object></ds:Signature>";
}

std::string plain() {
  // The baseline has about 1 MB of distinct, ordinary elements.
  return signatureTemplate("", "", repeated([](int i) { return "<p n=\"" + std::to_string(i) + "\">tekst</p>"; }, kSize));
}

std::string namespacesOnSignature() {
  // Every declaration sits on Signature itself, so SignedInfo and the small Object content are in
  // scope of about 1 MB of prefixes.
  const std::string declarations =
      repeated([](int i) { return " xmlns:p" + std::to_string(i) + "=\"urn:x:" + std::to_string(i) + "\""; }, kSize);
  return signatureTemplate(declarations, "", "<a><b><c/></b></a>");
}

std::string attributesOnOneElement() {
  // One element carries about 1 MB of distinct attributes a0, a1, and so on.
  return signatureTemplate(
      "", "", "<e" + repeated([](int i) { return " a" + std::to_string(i) + "=\"v\""; }, kSize) + "/>");
}

// As many declarations as the engine takes on the Signature, in scope of 1 MB of elements.
std::string namespacesAtTheLimit(const Methods& methods) {
  std::string declarations;
  // 999 declarations take 10 × 19 + 90 × 21 + 899 × 23 = 22,757 bytes, after which about 1 MB of
  // empty elements lie in their scope.
  for (int i = 0; i < 999; ++i) declarations += " xmlns:p" + std::to_string(i) + "=\"urn:x:" + std::to_string(i) + "\"";
  return signatureTemplate(declarations, "", repeated([](int) { return "<e/>"; }, kSize), methods);
}
// These parameterless forms exist because Shape takes a plain function pointer with no parameters,
// through which a default argument cannot be used.
std::string namespacesAtTheLimit() { return namespacesAtTheLimit(kLegacy); }
std::string namespacesAtTheLimitExclusive() { return namespacesAtTheLimit(kExclusive); }

// Elements with as many attributes as the engine takes, filling 1 MB.
std::string attributesAtTheLimit() {
  std::string element = "<e";
  // One element is 8,885 bytes ("<e", 10 × 7 + 90 × 8 + 899 × 9 attribute bytes, "/>"), so
  // 1,048,576 bytes need 119 copies, 1,057,315 bytes in all.
  for (int i = 0; i < 999; ++i) element += " a" + std::to_string(i) + "=\"v\"";
  element += "/>";
  return signatureTemplate("", "", repeated([&](int) { return element; }, kSize));
}

std::string manyReferences(const Methods& methods) {
  // About 1 MB of References fill SignedInfo, all to "#dane", while the Object itself is empty.
  return signatureTemplate("", repeated([&](int) { return reference("#dane", methods); }, kSize), "", methods);
}
std::string manyReferences() { return manyReferences(kLegacy); }
std::string manyReferencesExclusive() { return manyReferences(kExclusive); }

std::string deepNesting() {
  std::string open;
  std::string close;
  // Each of the 250 nested d elements adds one prefix, so every leaf inside the innermost one is
  // in scope of 250 declarations on 250 ancestors.
  for (int i = 0; i < 250; ++i) {
    open += "<d xmlns:q" + std::to_string(i) + "=\"urn:q:" + std::to_string(i) + "\">";
    close += "</d>";
  }
  return signatureTemplate("", "", open + repeated([](int) { return "<e/>"; }, kSize) + close);
}

// There is no error skip: a refusal is an accepted outcome, so only the time counts. Counter
// "code" holds the last result, or -1 if the loop never ran, and "KB" holds the template size,
// about 1024 or more.
void Shape(benchmark::State& state, std::string (*make)()) {
  BenchSigner store;
  SignEngine engine;
  const std::string xml = make();
  const std::string templateHex = toHex(xml);
  int code = -1;
  for (auto _ : state) {
    std::string signedHex;
    code = engine.completeSignature(store.certificateText.c_str(), templateHex.c_str(), Commitment::ProofOfApproval,
                                    signedHex);
    benchmark::DoNotOptimize(signedHex.data());
  }
  state.counters["code"] = code;
  state.counters["KB"] = static_cast<double>(xml.size()) / 1024;
}

}  // namespace

BENCHMARK_CAPTURE(Shape, plain, plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape, namespaces_on_signature, namespacesOnSignature)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape, attributes_on_one_element, attributesOnOneElement)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape, namespaces_at_the_limit, namespacesAtTheLimit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape, attributes_at_the_limit, attributesAtTheLimit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape, many_references, manyReferences)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape, namespaces_at_the_limit_exclusive, namespacesAtTheLimitExclusive)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape, many_references_exclusive, manyReferencesExclusive)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape, deep_nesting_many_leaves, deepNesting)->Unit(benchmark::kMillisecond);
