// The signing engine behind the script methods. It keeps no state between calls; what it
// changes of the XML library's process-wide behaviour lasts only as long as one call.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/signed_document_output.h"

// A text argument of a method; absent when the page passed none (or no text).
using TextArgument = std::optional<std::string_view>;

inline TextArgument textArgument(const char* text) { return text != nullptr ? TextArgument(text) : std::nullopt; }

enum class Commitment : int32_t { ProofOfApproval = 0, ProofOfReceipt = 1 };

class SignEngine {
 public:
  SignEngine();
  virtual ~SignEngine();
  SignEngine(const SignEngine&) = delete;
  SignEngine& operator=(const SignEngine&) = delete;

  // Lets the user pick a certificate; on 0, certificateText holds its PEM text.
  int chooseCertificate(std::string& certificateText);

  // Completes the XAdES signature of the template carried in documentHex; on 0, the signed
  // document in canonical form as upper-case hex text has been written to `output` (which is
  // asked for room only then). Other results: 6 (a text absent), 7, 21, 33, 34, 90 (see the
  // result codes). Each text ends at its first zero character, if it has one.
  int completeSignature(TextArgument certificateText, TextArgument documentHex,
                        Commitment commitment, SignedDocumentOutput& output);

  // The same with zero-terminated texts (null: absent), the hex text into a string.
  int completeSignature(const char* certificateText, const char* documentHex, Commitment commitment,
                        std::string& signedDocumentHex);

  // Validates the SignedInfo that is the root of `document` against the embedded schema:
  // 0, 6, 90, 114, 115, 116 or 120.
  int checkSchema(xmlDoc* document);
};
