// What makes a signature fail its checks, in the terms of the validation model: each problem
// has the kind a report classifies it by and a message naming the element or certificate.
#pragma once

#include <stdexcept>
#include <string>

enum class ProblemKind {
  Format,              // the signature's structure is not one that can be checked
  Hash,                // a reference's digest differs
  SignatureCrypto,     // the signature value does not verify
  SigningCertificate,  // the certificate that signed is not the one the signed properties name
  Unresolvable,        // a reference that cannot be followed (outside the document, no map given)
};

class ValidationProblem : public std::runtime_error {
 public:
  ValidationProblem(ProblemKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  ProblemKind kind() const { return kind_; }

 private:
  ProblemKind kind_;
};

[[noreturn]] inline void failValidation(ProblemKind kind, const std::string& message) {
  throw ValidationProblem(kind, message);
}
