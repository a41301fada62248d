// The signing engine behind the script methods. It keeps no state between calls.
#pragma once

#include <cstdint>
#include <string>

enum class Commitment : int32_t { ProofOfApproval = 0, ProofOfReceipt = 1 };

class SignEngine {
 public:
  SignEngine();
  virtual ~SignEngine();
  SignEngine(const SignEngine&) = delete;
  SignEngine& operator=(const SignEngine&) = delete;

  // Lets the user pick a certificate; on 0, certificateText holds its PEM text.
  int chooseCertificate(std::string& certificateText);

  // Completes the XAdES signature of the template carried in documentHex; on 0,
  // signedDocumentHex holds the signed document in canonical form as hex text.
  int completeSignature(const char* certificateText, const char* documentHex, Commitment commitment,
                        std::string& signedDocumentHex);
};
