// completeSignature over templates whose signed content grows, beside libxmlsec1 signing an
// equivalent template in the same process with the same key.
#include <benchmark/benchmark.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <string>

#include "bench_signer.h"
#include "bench_templates.h"
#include "engine/sign_engine.h"
#include "page_actions.h"

namespace {

// Signs the template as often as the benchmark asks.
void completeRepeatedly(benchmark::State& state, const BenchSigner& store, const std::string& templateText) {
  // The engine and the hex template are built once, so the loop times only completeSignature; each
  // iteration starts with an empty signedHex.
  SignEngine engine;
  const std::string templateHex = toHex(templateText);
  for (auto _ : state) {
    std::string signedHex;
    // Any nonzero result ends the run with an error, rather than reporting fast timings of a
    // refusal.
    if (engine.completeSignature(store.certificateText.c_str(), templateHex.c_str(), Commitment::ProofOfApproval,
                                 signedHex) != 0) {
      state.SkipWithError("completeSignature failed");
      break;
    }
    benchmark::DoNotOptimize(signedHex.data());
  }
}

void CompleteSignature(benchmark::State& state) {
  // Each size gets its own store directory and OVREL_SIGN_STORE setting, which are removed when
  // the function returns.
  const BenchSigner store;
  completeRepeatedly(state, store, signatureTemplate(static_cast<std::size_t>(state.range(0)), false));
  // This counts the requested size, state.range(0), not the template's real length, which is
  // larger by SignedInfo and the item overshoot.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}

// A 1 KB template signed with each signature method, by a key of its kind.
void CompleteSignatureWithMethod(benchmark::State& state, const char* method, EVP_PKEY* key) {
  // The store's certificate and key file follow the given key, so the method under test is paired
  // with a key of its kind.
  const BenchSigner store(key);
  std::string text = signatureTemplate(1 << 10, false);
  const std::string rsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
  // find stops at the SignatureMethod, because the DigestMethod URI ends in "#sha1", not
  // "#rsa-sha1". Every variant therefore still digests with SHA-1; only the signature method
  // changes.
  text.replace(text.find(rsaSha1), rsaSha1.size(), method);
  completeRepeatedly(state, store, text);
}

void XmlsecDSigCtxSign(benchmark::State& state) {
  // Of the store, only keyPem is used below.
  BenchSigner store;
  // Initialization order is library, then crypto app, then crypto; the end of the function shuts
  // them down in reverse.
  xmlSecInit();
  xmlSecCryptoAppInit(nullptr);
  xmlSecCryptoInit();
  // Here the template includes the empty SignatureValue, for xmlsec to fill.
  const std::string text = signatureTemplate(static_cast<std::size_t>(state.range(0)), true);
  for (auto _ : state) {
    // Parsing, key loading, signing and serialization all fall inside each iteration, so both
    // sides go from text to text, as completeSignature does.
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
    xmlSecDSigCtxPtr context = xmlSecDSigCtxCreate(nullptr);
    context->signKey = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(store.keyPem.data()),
                                                    static_cast<xmlSecSize>(store.keyPem.size()),
                                                    xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
    xmlNodePtr signature = xmlSecFindNode(xmlDocGetRootElement(document), xmlSecNodeSignature, xmlSecDSigNs);
    // A key that failed to load counts as failure without calling the signer.
    const bool ok = context->signKey != nullptr && xmlSecDSigCtxSign(context, signature) == 0;
    xmlChar* output = nullptr;
    int length = 0;
    xmlDocDumpMemory(document, &output, &length);
    xmlFree(output);
    xmlSecDSigCtxDestroy(context);
    // Everything is freed before the error check, so the break leaves nothing allocated.
    xmlFreeDoc(document);
    if (!ok) {
      state.SkipWithError("xmlSecDSigCtxSign failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
  xmlSecCryptoShutdown();
  xmlSecCryptoAppShutdown();
  xmlSecShutdown();
}

}  // namespace

BENCHMARK(CompleteSignature)->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
// BENCHMARK_CAPTURE evaluates the key argument when the benchmark is registered, before main runs.
BENCHMARK_CAPTURE(CompleteSignatureWithMethod, rsa_sha1_rsa2048, "http://www.w3.org/2000/09/xmldsig#rsa-sha1",
                  sharedRsaKey(2048))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompleteSignatureWithMethod, rsa_sha256_rsa2048, "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
                  sharedRsaKey(2048))
    ->Unit(benchmark::kMillisecond);
// SHA-512 is paired with a 3072-bit RSA key, and each ECDSA digest below with the curve of
// matching size.
BENCHMARK_CAPTURE(CompleteSignatureWithMethod, rsa_sha512_rsa3072, "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512",
                  sharedRsaKey(3072))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompleteSignatureWithMethod, ecdsa_sha256_p256, "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256",
                  sharedEcKey("P-256"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompleteSignatureWithMethod, ecdsa_sha384_p384, "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384",
                  sharedEcKey("P-384"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompleteSignatureWithMethod, ecdsa_sha512_p521, "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512",
                  sharedEcKey("P-521"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(XmlsecDSigCtxSign)->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
