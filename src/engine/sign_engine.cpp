/*
 * Implements the SignEngine entry points. The constructor prepares libxml2 once for the process.
 * chooseCertificate hands the process-wide crypto context to the certificate chooser.
 * completeSignature runs one SignatureCompletion inside a LibxmlCallScope and maps std::bad_alloc
 * to kOutOfMemory.
 */
#include "engine/sign_engine.h"

#include <libxml/parser.h>

#include <new>

#include "certs/certificate_chooser.h"
#include "certs/crypto_context.h"
#include "engine/libxml_call_scope.h"
#include "engine/signature_completion.h"
#include "result_codes.h"

namespace {
constexpr int kOldestLibxmlVersion = 20630;  // 2.6.30
}

// libxml2 belongs to the whole process: it is initialised (idempotently) and never cleaned
// up here, since the host or another engine may still be using it.
SignEngine::SignEngine() {
  xmlInitParser();
  const LibxmlCallScope scope;
  // The version check runs inside a call scope, so whatever the check reports is held only for
  // this call.
  xmlCheckVersion(kOldestLibxmlVersion);
}

SignEngine::~SignEngine() = default;

int SignEngine::chooseCertificate(std::string& certificateText) {
  try {
    return ::chooseCertificate(CryptoContext::process(), certificateText);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int SignEngine::completeSignature(TextArgument certificateText, TextArgument documentHex, Commitment commitment,
                                  SignedDocumentOutput& output) {
  try {
    const LibxmlCallScope scope;
    SignatureCompletion completion(commitment);
    const int code = completion.run(certificateText, documentHex, output);
    // A step may return some other code after libxml2 quietly failed to allocate, and in that case
    // the scope's out-of-memory finding wins.
    return scope.ranOutOfMemory() ? kOutOfMemory : code;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int SignEngine::completeSignature(const char* certificateText, const char* documentHex, Commitment commitment,
                                  std::string& signedDocumentHex) {
  std::string output;
  StringHexOutput into(output);
  const int code = completeSignature(textArgument(certificateText), textArgument(documentHex), commitment, into);
  // On any failure the caller's string is left as it was, because the hex text is built in a local
  // string first.
  if (code == kOk) signedDocumentHex = std::move(output);
  return code;
}
