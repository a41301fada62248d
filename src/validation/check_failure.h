// Why a check could not be made or did not pass for reasons outside the signature itself: a
// service, the command, an input the tool cannot use. Thrown inside the server-side code and
// turned into a tool's exit status and message at its public entry (extendSignature).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

enum class FailureKind {
  Service = 1,        // a time-stamping authority, an OCSP responder, the network, or a check of their answers
  Usage = 2,          // the command's arguments (an unreadable file, a time-stamp needed and no authority named)
  UnusableInput = 3,  // the input is not a signature the tool can work on
};

class CheckFailure : public std::runtime_error {
 public:
  CheckFailure(FailureKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  FailureKind kind() const { return kind_; }

 private:
  FailureKind kind_;
};

// A certificate a responder or a CRL says is revoked: no other source is asked then.
class RevokedCertificate : public CheckFailure {
 public:
  RevokedCertificate(const std::string& message, std::optional<long long> revokedAt)
      : CheckFailure(FailureKind::Service, message), revokedAt_(revokedAt) {}
  // Since when, in seconds since 1970, where the source says.
  std::optional<long long> revokedAt() const { return revokedAt_; }

 private:
  std::optional<long long> revokedAt_;
};

[[noreturn]] inline void failService(const std::string& message) { throw CheckFailure(FailureKind::Service, message); }
[[noreturn]] inline void failRevoked(const std::string& message, std::optional<long long> revokedAt) {
  throw RevokedCertificate(message, revokedAt);
}
[[noreturn]] inline void failUnusableInput(const std::string& message) {
  throw CheckFailure(FailureKind::UnusableInput, message);
}
