/*
 * Implements the object page script calls: reference counting, interface lookup and four page
 * methods. Each method runs through `served`, which logs the call, turns any exception into an
 * answer code and hands a text out through `answer`. signApproval and signReceipt wrap their
 * zero-ended texts with textArgument and share `sign`, which picks the engine's approval or
 * receipt call from the commitment. getVersion asks PageMethods directly; the other methods use
 * the peer's own `methods`. DetachInstance only clears `owner`, so the peer's lifetime follows
 * refCount alone.
 */
#include "scripting/scriptable_peer.h"

#include <new>
#include <string>

#include "platform/support_log.h"
#include "result_codes.h"
#include "scripting/answer.h"

ScriptablePeer::ScriptablePeer(PluginInstance* owner) : owner(owner) {}

void ScriptablePeer::DetachInstance() { owner = nullptr; }

nsresult ScriptablePeer::QueryInterface(const nsIID& iid, void** result) {
  if (result == nullptr) {
    return NS_ERROR_NULL_POINTER;
  }
  // The signer IID and nsISupports both resolve to the nsIXadesSigner base, so either lookup
  // yields the same pointer.
  if (iid.Equals(kIXadesSignerIID) || iid.Equals(kISupportsIID)) {
    *result = static_cast<nsIXadesSigner*>(this);
  } else if (iid.Equals(kIClassInfoIID)) {
    *result = static_cast<nsIClassInfo*>(this);
  } else {
    return NS_NOINTERFACE;
  }
  // Every successful lookup adds a reference, which the caller must release.
  AddRef();
  return NS_OK;
}

uint32_t ScriptablePeer::AddRef() { return ++refCount; }

uint32_t ScriptablePeer::Release() {
  // refCount starts at 0, so the creator's first AddRef brings it to 1, and the release that
  // returns 0 is the last.
  const uint32_t remaining = --refCount;
  if (remaining == 0) {
    delete this;
  }
  return remaining;
}

namespace {

// A second try at answering after a throw. If handing out the refusal throws too, the call reports
// out-of-memory rather than letting an exception leave a noexcept function.
nsresult answerAfterThrow(int code, char** answer) noexcept try {
  return handOutAnswer(MethodAnswer{code, {}}, answer);
} catch (...) {
  return NS_ERROR_OUT_OF_MEMORY;
}

// The one boundary of a page's call, whichever way the browser makes it: what is thrown
// answers the call (7 when memory ran out, else the method's refusal `refusal`), nothing
// reaches the browser, and the support log gets the call's line.
template <typename Serve>
nsresult served(const char* method, int refusal, char** answer, Serve serve) noexcept {
  LoggedCall call(method, {});
  nsresult result = NS_ERROR_OUT_OF_MEMORY;
  try {
    result = serve();
  } catch (const std::bad_alloc&) {
    // Running out of memory always answers kOutOfMemory, whatever refusal the method names.
    result = answerAfterThrow(kOutOfMemory, answer);
  } catch (...) {
    noteSupportReason("an exception other than no memory");
    result = answerAfterThrow(refusal, answer);
  }
  // When result is not NS_OK, *answer may hold no text, so the log line gets a fixed reason
  // instead of reading it.
  call.finish(result == NS_OK ? answerCode(*answer) : std::string_view("no memory for the answer"));
  return result;
}

}  // namespace

nsresult ScriptablePeer::getVersion(char** answer) {
  return served("getVersion", kOutOfMemory, answer, [&] { return handOutAnswer(PageMethods::version(), answer); });
}

nsresult ScriptablePeer::getCertificate(char** answer) {
  return served("getCertificate", kNoCertificateChosen, answer,
                [&] { return handOutAnswer(methods.getCertificate(), answer); });
}

nsresult ScriptablePeer::signApproval(const char* certificateText, const char* documentHex, char** answer) {
  return sign(Commitment::ProofOfApproval, textArgument(certificateText), textArgument(documentHex), answer);
}

nsresult ScriptablePeer::signReceipt(const char* certificateText, const char* documentHex, char** answer) {
  return sign(Commitment::ProofOfReceipt, textArgument(certificateText), textArgument(documentHex), answer);
}

nsresult ScriptablePeer::sign(Commitment commitment, TextArgument certificateText, TextArgument documentHex,
                              char** answer) {
  // Any commitment other than ProofOfApproval is treated as a receipt, both for the log name and
  // for the engine call.
  const bool approval = commitment == Commitment::ProofOfApproval;
  return served(approval ? "signApproval" : "signReceipt", kSigningRejected, answer, [&] {
    // `built` collects what the engine writes. handOut then combines that with the engine's code
    // into the page's text.
    BrowserAnswer built;
    const int code = approval ? methods.signApproval(certificateText, documentHex, built)
                              : methods.signReceipt(certificateText, documentHex, built);
    return built.handOut(code, answer);
  });
}
